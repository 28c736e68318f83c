/**
 * Interface sound cues. Cues are synthesised with Web Audio; the audio device is released after
 * 3 s without a cue, so an idle window never holds it.
 */
import { pageServices } from '@/services/registry';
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

const CUES: Record<UiSoundCue, { frequency: number; durationMs: number }> = {
  toggle: { frequency: 880, durationMs: 40 },
  success: { frequency: 1320, durationMs: 90 },
  press: { frequency: 660, durationMs: 25 },
  release: { frequency: 740, durationMs: 25 },
};

/**
 * The page's sound state: whether cues play, the audio contexts it made or wrapped, and their idle
 * timers. The page's services hold one.
 */
export class UiSound {
  private soundOn = true;
  private readonly contexts = new Set<AudioContext>();
  // Idle suspension: every context is released 3 s after its last activity, so the audio device
  // is not held between cues.
  private readonly idleTimers = new Map<AudioContext, ReturnType<typeof setTimeout>>();
  private installCount = 0;
  private originalCtor: typeof AudioContext | undefined;
  private installedCtor: typeof AudioContext | undefined;
  private sharedContext: AudioContext | null = null;

  suspendContexts(): void {
    for (const context of this.contexts) {
      if (context.state === 'running') {
        context
          .suspend()
          .catch((error: unknown) =>
            contextLog.warn({ error: String(error) }, 'Failed to suspend idle UI audio context'),
          );
      }
    }
  }

  setEnabled(enabled: boolean): void {
    try {
      window.localStorage.setItem(UI_SOUND_STORAGE_KEY, enabled ? 'true' : 'false');
    } catch {
      // The in-memory switch still applies to this page.
    }
    this.soundOn = enabled;
    if (!enabled) this.suspendContexts();
    window.dispatchEvent(new Event(UI_SOUND_CHANGED_EVENT));
  }

  private markActive(context: AudioContext): void {
    if (context.state === 'suspended') {
      context.resume().catch(() => {});
    }
    const previous = this.idleTimers.get(context);
    if (previous !== undefined) clearTimeout(previous);
    this.idleTimers.set(
      context,
      setTimeout(() => {
        this.idleTimers.delete(context);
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

  /** Replaces the page's audio-context constructor with one that suspends idle contexts. Counted. */
  installIdleSuspendingAudioContext(): () => void {
    if (this.installCount === 0 && typeof window.AudioContext === 'function') {
      const Base = window.AudioContext;
      this.originalCtor = Base;
      // eslint-disable-next-line @typescript-eslint/no-this-alias -- the subclass below needs its owner
      const owner = this;
      class IdleSuspendingAudioContext extends Base {
        constructor(options?: AudioContextOptions) {
          super(options);
          owner.contexts.add(this);
          owner.markActive(this);
        }
        override createGain(): GainNode {
          owner.markActive(this);
          return super.createGain();
        }
        override close(): Promise<void> {
          owner.contexts.delete(this);
          const timer = owner.idleTimers.get(this);
          if (timer !== undefined) clearTimeout(timer);
          owner.idleTimers.delete(this);
          return super.close();
        }
      }
      this.installedCtor = IdleSuspendingAudioContext;
      window.AudioContext = IdleSuspendingAudioContext;
    }
    this.installCount++;
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.installCount--;
      if (this.installCount > 0) return;
      if (this.installedCtor && window.AudioContext === this.installedCtor && this.originalCtor)
        window.AudioContext = this.originalCtor;
      this.installedCtor = undefined;
      this.suspendContexts();
    };
  }

  private audioContext(): AudioContext | null {
    if (this.sharedContext && this.sharedContext.state !== 'closed') return this.sharedContext;
    const Ctor = window.AudioContext;
    if (!Ctor) return null;
    this.sharedContext = new Ctor();
    this.contexts.add(this.sharedContext);
    return this.sharedContext;
  }

  play(cue: UiSoundCue): void {
    if (!this.soundOn) return;
    try {
      const context = this.audioContext();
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
  private readonly onPointerDown = (event: PointerEvent): void => {
    const target = (event.target as Element | null)?.closest?.('[data-zq-sound-press]');
    if (target) this.play('toggle');
  };

  private readonly onPointerUp = (event: PointerEvent): void => {
    const target = (event.target as Element | null)?.closest?.('[data-zq-sound-release]');
    if (target) this.play('toggle');
  };

  private readonly onClick = (event: MouseEvent): void => {
    const target = (event.target as Element | null)?.closest?.('[data-zq-sound-toggle]');
    if (target) this.play('toggle');
  };

  initialize(): () => void {
    // Must precede the first cue, which creates the page's audio context.
    const releaseContext = this.installIdleSuspendingAudioContext();
    this.soundOn = readStoredUiSoundEnabled();
    document.addEventListener('pointerdown', this.onPointerDown, true);
    document.addEventListener('pointerup', this.onPointerUp, true);
    document.addEventListener('click', this.onClick, true);
    const unsubscribe = subscribeUiSoundChanges(() => {
      this.soundOn = readStoredUiSoundEnabled();
      if (!this.soundOn) this.suspendContexts();
    });
    return () => {
      unsubscribe();
      document.removeEventListener('pointerdown', this.onPointerDown, true);
      document.removeEventListener('pointerup', this.onPointerUp, true);
      document.removeEventListener('click', this.onClick, true);
      releaseContext();
    };
  }
}

export function suspendUiAudioContexts(): void {
  pageServices().uiSound.suspendContexts();
}

export function setUiSoundEnabled(enabled: boolean): void {
  pageServices().uiSound.setEnabled(enabled);
}

export function installIdleSuspendingAudioContext(): () => void {
  return pageServices().uiSound.installIdleSuspendingAudioContext();
}

export function playUiSound(cue: UiSoundCue): void {
  pageServices().uiSound.play(cue);
}

export function initializeUiSound(): () => void {
  return pageServices().uiSound.initialize();
}
