import { afterEach, describe, expect, it } from 'vitest';
import { claimModifierKeyPresses } from './modifier-keys';

describe('claimModifierKeyPresses', () => {
  let release: (() => void) | undefined;
  afterEach(() => release?.());

  const press = (init: KeyboardEventInit, type = 'keydown') => {
    const event = new KeyboardEvent(type, { ...init, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it.each([
    [{ key: 'Control', ctrlKey: true }, true],
    [{ key: 'Alt', altKey: true }, true],
    [{ key: 'Shift', shiftKey: true }, true],
    [{ key: 'Meta', metaKey: true }, true],
    [{ key: 'Enter' }, false],
    [{ key: 'v', ctrlKey: true, altKey: true }, false],
    [{ key: 'a' }, false],
  ])('%o is claimed: %s', (init, claimed) => {
    release = claimModifierKeyPresses(window);
    expect(press(init)).toBe(claimed);
  });

  it('leaves releases alone and stops claiming once undone', () => {
    release = claimModifierKeyPresses(window);
    expect(press({ key: 'Control' }, 'keyup')).toBe(false);
    release();
    release = undefined;
    expect(press({ key: 'Control', ctrlKey: true })).toBe(false);
  });
});
