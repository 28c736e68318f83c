import { initializeUiScale, type UiScaleSource } from './interface-scale';
import { applyPlatformEffectPreferences } from './platform';
import { initializeScrollbarVisibility } from './scrollbar';
import { initializeUiSound } from './ui-sound';
import { initializeVisualEffects } from './visual-effects';

/** Synchronous start-up of the window interface; the disposer undoes it. */
export function initializeWindowUi(scale?: UiScaleSource): () => void {
  applyPlatformEffectPreferences();
  const disposeEffects = initializeVisualEffects();
  const disposeScrollbar = initializeScrollbarVisibility();
  const disposeScale = initializeUiScale(scale);
  const disposeSound = initializeUiSound();
  return () => {
    disposeEffects();
    disposeSound();
    disposeScale();
    disposeScrollbar();
  };
}
