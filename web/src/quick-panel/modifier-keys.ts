/**
 * Key presses of bare modifiers, marked handled in the quick panel.
 *
 * WebKitGTK gives a key press the page leaves unhandled back to GTK once the page has answered,
 * and routes the next press to GTK in its place. When the answer comes after the window was
 * hidden, that hand-back never completes, and the first key of the next show goes to GTK instead
 * of the page: the Enter that should paste does nothing. The panel's own toggle chord does just
 * that: its Ctrl and Alt reach the page, and the grabbed letter hides the window before the page
 * has answered for them. A bare modifier does nothing in the page, so claiming it changes nothing
 * else; combinations still arrive with their modifier flags.
 */
const MODIFIER_KEYS = new Set(['Control', 'Alt', 'AltGraph', 'Shift', 'Meta', 'Super', 'Hyper', 'OS']);

/** Claims every bare modifier press that reaches `target`; returns the undo. */
export function claimModifierKeyPresses(target: Window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (MODIFIER_KEYS.has(event.key)) event.preventDefault();
  };
  target.addEventListener('keydown', onKeyDown, true);
  return () => target.removeEventListener('keydown', onKeyDown, true);
}
