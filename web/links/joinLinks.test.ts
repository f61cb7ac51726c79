import { describe, expect, it } from 'vitest';
import { parseJoinToken, parseJoiningCircle } from './joinLinks.ts';

const token = (length: number) => 'Ab3_-'.repeat(13).slice(0, length);

describe('parseJoinToken', () => {
  it.each([
    ['20 characters', `orvantancepellit://join/${token(20)}`, token(20)],
    ['64 characters', `orvantancepellit://join/${token(64)}`, token(64)],
    ['19 characters', `orvantancepellit://join/${token(19)}`, null],
    ['65 characters', `orvantancepellit://join/${token(65)}`, null],
    ['a dot in the token', `orvantancepellit://join/${token(10)}.${token(10)}`, null],
    ['join as the last segment', 'https://pellit.example/invite/join', null],
    ['join with a trailing slash only', 'orvantancepellit://join/', null],
    ['two join segments: the first counts', `https://pellit.example/join/${token(22)}/join/${'Z'.repeat(22)}`, token(22)],
    ['two join segments in a row', `https://pellit.example/join/join/${token(22)}`, null],
    ['the host as the join segment', `https://join/${token(30)}`, token(30)],
    ['a path on the page origin', `http://127.0.0.1:4173/join/${token(21)}?x=1`, token(21)],
    ['a bare path', `/join/${token(21)}`, token(21)],
    ['Join in capitals', `https://pellit.example/Join/${token(22)}`, null],
    ['no join segment', `https://pellit.example/${token(22)}`, null],
    ['an empty address', '', null],
    ['no address', null, null],
    ['an unparsable address', 'http://[::1', null],
  ])('%s', (_case, address, expected) => {
    expect(parseJoinToken(address)).toBe(expected);
  });
});

describe('parseJoiningCircle', () => {
  it.each([
    ['a circle parameter, trimmed', 'https://pellit.example/?circle=%20c-42%20', { id: 'c-42' }],
    ['the first of two', 'https://pellit.example/connections?circle=a&circle=b', { id: 'a' }],
    ['blanks only', 'https://pellit.example/?circle=%20%20', null],
    ['an empty one', 'https://pellit.example/?circle=', null],
    ['none', 'https://pellit.example/?other=1', null],
    ['an unparsable address', 'http://[::1', null],
  ])('%s', (_case, address, expected) => {
    expect(parseJoiningCircle(address)).toEqual(expected);
  });
});
