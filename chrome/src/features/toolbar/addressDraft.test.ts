import { describe, expect, it } from 'vitest';

import { addressDraftReducer, initialDraft, type AddressDraft, type AddressDraftAction } from './addressDraft';

const follow = (url: string, tabId = 't1'): AddressDraftAction => ({ type: 'follow', tabId, url });
const edit = (text: string): AddressDraftAction => ({ type: 'edit', text });

function run(actions: AddressDraftAction[], start: AddressDraft = initialDraft('t1', 'https://a.example/form')) {
  return actions.reduce(addressDraftReducer, start);
}

describe('the address field text', () => {
  it.each<[string, AddressDraftAction[], string]>([
    ['follows the tab while the user has not typed', [follow('https://a.example/thanks?x=1')], 'https://a.example/thanks?x=1'],
    ['keeps what the user types over a change of the address', [edit('b.exa'), follow('https://a.example/#frag')], 'b.exa'],
    [
      'follows again once the user submitted',
      [edit('b.example'), { type: 'submit' }, follow('https://b.example/')],
      'https://b.example/',
    ],
    ['shows another tab at once, typed text or not', [edit('b.exa'), follow('https://c.example/', 't2')], 'https://c.example/'],
    ['goes back to the address on reset', [edit('b.exa'), { type: 'reset', url: 'https://a.example/form' }], 'https://a.example/form'],
    ['follows after a reset', [edit('b.exa'), { type: 'reset', url: 'x' }, follow('https://a.example/2')], 'https://a.example/2'],
  ])('%s', (_case, actions, text) => {
    expect(run(actions).text).toBe(text);
  });

  it('changes nothing when the address it shows is reported again', () => {
    const draft = initialDraft('t1', 'https://a.example/');
    expect(addressDraftReducer(draft, follow('https://a.example/'))).toBe(draft);
  });
});
