// The address field's text: the active tab's address, unless the user is editing it. Once the
// user has typed, the tab's address changing (a redirect, a pushState, a commit) leaves the
// text alone until the user submits it, the field shows another tab or it is reset.

export interface AddressDraft {
  /** The tab whose address the field follows. */
  tabId: string | null;
  text: string;
  /** Whether the user changed the text since it last showed the tab's address. */
  edited: boolean;
}

export type AddressDraftAction =
  /** The field shows `tabId`, whose address is now `url`. */
  | { type: 'follow'; tabId: string | null; url: string }
  /** The user typed. */
  | { type: 'edit'; text: string }
  /** The user submitted the text: from now on the field follows the tab's address again. */
  | { type: 'submit' }
  /** The text goes back to the tab's address. */
  | { type: 'reset'; url: string };

export function initialDraft(tabId: string | null, url: string): AddressDraft {
  return { tabId, text: url, edited: false };
}

export function addressDraftReducer(draft: AddressDraft, action: AddressDraftAction): AddressDraft {
  switch (action.type) {
    case 'follow':
      if (action.tabId !== draft.tabId) {
        return initialDraft(action.tabId, action.url);
      }
      return draft.edited || draft.text === action.url ? draft : { ...draft, text: action.url };
    case 'edit':
      return draft.text === action.text && draft.edited ? draft : { ...draft, text: action.text, edited: true };
    case 'submit':
      return draft.edited ? { ...draft, edited: false } : draft;
    case 'reset':
      return initialDraft(draft.tabId, action.url);
  }
}
