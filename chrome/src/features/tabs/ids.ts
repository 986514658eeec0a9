// Ids of tabs and groups: a letter, the time in milliseconds in base 36 and a counter that
// starts at 1 in each chrome document, so ids stay unique across windows and reloads.

export function idFactory(prefix: string, now: () => number = Date.now): () => string {
  let counter = 0;
  return () => {
    counter += 1;
    return `${prefix}${now().toString(36)}${counter}`;
  };
}

export const newTabId = idFactory('t');
export const newGroupId = idFactory('g');
