import { describe, expect, it } from 'vitest';
import { errorText } from './error-text';

describe('errors as log text', () => {
  it.each([
    [new Error('boom'), 'boom'],
    [{ code: 'LOCKED', message: 'space is locked' }, 'LOCKED: space is locked'],
    [{ code: 'LOCKED' }, 'LOCKED'],
    [{ kind: 'internal', message: 'could not write /tmp/x.zip' }, 'internal: could not write /tmp/x.zip'],
    [{ kind: 'daemon', status: 500, code: null, message: 'bundle rejected' }, 'daemon: bundle rejected'],
    [
      { kind: 'daemon', status: 409, code: 'INCOMPATIBLE_BUNDLE', message: 'too new' },
      'INCOMPATIBLE_BUNDLE: too new',
    ],
    [{ kind: 'cancelled' }, 'cancelled'],
    ['plain', 'plain'],
    [42, '42'],
  ])('%j reads %j', (error, text) => {
    expect(errorText(error)).toBe(text);
    expect(errorText(error)).not.toContain('[object Object]');
  });
});
