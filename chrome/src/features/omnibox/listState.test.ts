import { describe, expect, it } from 'vitest';

import { closedList, listReducer, listVisible, type ListAction, type ListState } from './listState';

const open = (highlight = -1): ListState => ({ open: true, highlight });

describe('listReducer', () => {
  it.each<[string, ListState, ListAction, ListState]>([
    ['focus opens the list', closedList, { type: 'focus' }, open()],
    ['typing opens the list and clears the highlight', open(2), { type: 'edit' }, open()],
    ['Down from no highlight goes to the first row', open(), { type: 'move', direction: 1, rows: 3 }, open(0)],
    ['Down moves on', open(0), { type: 'move', direction: 1, rows: 3 }, open(1)],
    ['Down from the last row wraps to the first', open(2), { type: 'move', direction: 1, rows: 3 }, open(0)],
    ['Up from no highlight goes to the last row', open(), { type: 'move', direction: -1, rows: 3 }, open(2)],
    ['Up from the first row goes to the last', open(0), { type: 'move', direction: -1, rows: 3 }, open(2)],
    ['Up moves back', open(2), { type: 'move', direction: -1, rows: 3 }, open(1)],
    ['a highlight past fewer rows wraps', open(5), { type: 'move', direction: 1, rows: 3 }, open(0)],
    ['arrows do nothing while the list is closed', closedList, { type: 'move', direction: 1, rows: 3 }, closedList],
    ['arrows do nothing without rows', open(), { type: 'move', direction: -1, rows: 0 }, open()],
    ['hovering highlights', open(), { type: 'hover', index: 1 }, open(1)],
    ['fewer rows drop a highlight past them', open(4), { type: 'rows', rows: 3 }, open()],
    ['more rows keep the highlight', open(1), { type: 'rows', rows: 3 }, open(1)],
    ['closing clears the highlight', open(1), { type: 'close' }, closedList],
  ])('%s', (_case, state, action, expected) => {
    expect(listReducer(state, action)).toEqual(expected);
  });

  it('keeps the same state object when nothing changes', () => {
    const state = open();
    expect(listReducer(state, { type: 'focus' })).toBe(state);
    expect(listReducer(closedList, { type: 'close' })).toBe(closedList);
  });

  it.each([
    [open(), 1, true],
    [open(), 0, false],
    [closedList, 4, false],
  ])('a list %j with %d rows is visible: %s', (state, rows, visible) => {
    expect(listVisible(state, rows)).toBe(visible);
  });
});
