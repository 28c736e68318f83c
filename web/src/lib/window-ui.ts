import { initializeUiScale } from './interface-scale';
import { applyPlatformEffectPreferences } from './platform';
import { initializeScrollbarVisibility } from './scrollbar';
import { initializeUiSound } from './ui-sound';
import { initializeVisualEffects } from './visual-effects';

/** Synchronous start-up of the window interface; the disposer undoes it. */
export function initializeWindowUi(): () => void {
  applyPlatformEffectPreferences();
  const disposeEffects = initializeVisualEffects();
  const disposeScrollbar = initializeScrollbarVisibility();
  const disposeScale = initializeUiScale();
  const disposeSound = initializeUiSound();
  return () => {
    disposeEffects();
    disposeSound();
    disposeScale();
    disposeScrollbar();
  };
}
