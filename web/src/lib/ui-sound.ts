/**
 * Interface sound cues. Cues are synthesised with Web Audio; the audio device is released after
 * 3 s without a cue, so an idle window never holds it.
 */
import { createLogger } from './logger';

const log = createLogger('ui-sound');
const contextLog = createLogger('ui-sound-context');

export const UI_SOUND_STORAGE_KEY = 'morvessa.uiSoundEnabled';
export const UI_SOUND_CHANGED_EVENT = 'morvessa:ui-sound-changed';
export const UI_AUDIO_IDLE_SUSPEND_MS = 3000;

export type UiSoundCue = 'toggle' | 'success' | 'press' | 'release';

export function readStoredUiSoundEnabled(): boolean {
  try {
    const raw = window.localStorage.getItem(UI_SOUND_STORAGE_KEY);
    return raw === null ? true : raw === 'true';
  } catch {
    return true;
  }
}

let soundOn = true;
const contexts = new Set<AudioContext>();

export function suspendUiAudioContexts(): void {
  for (const context of contexts) {
    if (context.state === 'running') {
      context
        .suspend()
        .catch((error: unknown) =>
          contextLog.warn({ error: String(error) }, 'Failed to suspend idle UI audio context'),
        );
    }
  }
}

export function setUiSoundEnabled(enabled: boolean): void {
  try {
    window.localStorage.setItem(UI_SOUND_STORAGE_KEY, enabled ? 'true' : 'false');
  } catch {
    // The in-memory switch still applies to this page.
  }
  soundOn = enabled;
  if (!enabled) suspendUiAudioContexts();
  window.dispatchEvent(new Event(UI_SOUND_CHANGED_EVENT));
}

export function subscribeUiSoundChanges(listener: () => void): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === UI_SOUND_STORAGE_KEY) listener();
  };
  window.addEventListener(UI_SOUND_CHANGED_EVENT, listener);
  window.addEventListener('storage', onStorage);
  return () => {
    window.removeEventListener(UI_SOUND_CHANGED_EVENT, listener);
    window.removeEventListener('storage', onStorage);
  };
}

// Idle suspension: every context is released 3 s after its last activity, so the audio device is
// not held between cues.
const idleTimers = new Map<AudioContext, ReturnType<typeof setTimeout>>();

function markActive(context: AudioContext): void {
  if (context.state === 'suspended') {
    context.resume().catch(() => {});
  }
  const previous = idleTimers.get(context);
  if (previous !== undefined) clearTimeout(previous);
  idleTimers.set(
    context,
    setTimeout(() => {
      idleTimers.delete(context);
      if (context.state === 'running') {
        context
          .suspend()
          .catch((error: unknown) =>
            contextLog.warn({ error: String(error) }, 'Failed to suspend idle UI audio context'),
          );
      }
    }, UI_AUDIO_IDLE_SUSPEND_MS),
  );
}

let installCount = 0;
let originalCtor: typeof AudioContext | undefined;
let installedCtor: typeof AudioContext | undefined;

/** Replaces the page's audio-context constructor with one that suspends idle contexts. Counted. */
export function installIdleSuspendingAudioContext(): () => void {
  if (installCount === 0 && typeof window.AudioContext === 'function') {
    const Base = window.AudioContext;
    originalCtor = Base;
    class IdleSuspendingAudioContext extends Base {
      constructor(options?: AudioContextOptions) {
        super(options);
        contexts.add(this);
        markActive(this);
      }
      override createGain(): GainNode {
        markActive(this);
        return super.createGain();
      }
      override close(): Promise<void> {
        contexts.delete(this);
        const timer = idleTimers.get(this);
        if (timer !== undefined) clearTimeout(timer);
        idleTimers.delete(this);
        return super.close();
      }
    }
    installedCtor = IdleSuspendingAudioContext;
    window.AudioContext = IdleSuspendingAudioContext;
  }
  installCount++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    installCount--;
    if (installCount > 0) return;
    if (installedCtor && window.AudioContext === installedCtor && originalCtor)
      window.AudioContext = originalCtor;
    installedCtor = undefined;
    suspendUiAudioContexts();
  };
}

let sharedContext: AudioContext | null = null;

function audioContext(): AudioContext | null {
  if (sharedContext && sharedContext.state !== 'closed') return sharedContext;
  const Ctor = window.AudioContext;
  if (!Ctor) return null;
  sharedContext = new Ctor();
  contexts.add(sharedContext);
  return sharedContext;
}

const CUES: Record<UiSoundCue, { frequency: number; durationMs: number }> = {
  toggle: { frequency: 880, durationMs: 40 },
  success: { frequency: 1320, durationMs: 90 },
  press: { frequency: 660, durationMs: 25 },
  release: { frequency: 740, durationMs: 25 },
};

export function playUiSound(cue: UiSoundCue): void {
  if (!soundOn) return;
  try {
    const context = audioContext();
    if (!context) return;
    const { frequency, durationMs } = CUES[cue];
    const gain = context.createGain();
    const oscillator = context.createOscillator();
    oscillator.frequency.value = frequency;
    const now = context.currentTime;
    gain.gain.setValueAtTime(0.04, now);
    gain.gain.exponentialRampToValueAtTime(0.0001, now + durationMs / 1000);
    oscillator.connect(gain).connect(context.destination);
    oscillator.start(now);
    oscillator.stop(now + durationMs / 1000);
  } catch (error) {
    log.warn({ error: String(error) }, 'Failed to play UI sound');
  }
}

// Delegated cues for marked elements: data-zq-sound-press / -release / -toggle.
function onPointerDown(event: PointerEvent): void {
  const target = (event.target as Element | null)?.closest?.('[data-zq-sound-press]');
  if (target) playUiSound('toggle');
}

function onPointerUp(event: PointerEvent): void {
  const target = (event.target as Element | null)?.closest?.('[data-zq-sound-release]');
  if (target) playUiSound('toggle');
}

function onClick(event: MouseEvent): void {
  const target = (event.target as Element | null)?.closest?.('[data-zq-sound-toggle]');
  if (target) playUiSound('toggle');
}

export function initializeUiSound(): () => void {
  // Must precede the first cue, which creates the page's audio context.
  const releaseContext = installIdleSuspendingAudioContext();
  soundOn = readStoredUiSoundEnabled();
  document.addEventListener('pointerdown', onPointerDown, true);
  document.addEventListener('pointerup', onPointerUp, true);
  document.addEventListener('click', onClick, true);
  const unsubscribe = subscribeUiSoundChanges(() => {
    soundOn = readStoredUiSoundEnabled();
    if (!soundOn) suspendUiAudioContexts();
  });
  return () => {
    unsubscribe();
    document.removeEventListener('pointerdown', onPointerDown, true);
    document.removeEventListener('pointerup', onPointerUp, true);
    document.removeEventListener('click', onClick, true);
    releaseContext();
  };
}

/** Test hook: forget the page's audio context as a reload would. */
export function resetUiSoundForTests(): void {
  sharedContext = null;
  contexts.clear();
}
