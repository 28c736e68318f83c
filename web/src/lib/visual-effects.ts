/**
 * The page's copy of the shell's visual-effects snapshot and the two root switches it drives:
 * low effects (no blur, shadows, glass or decoration) and reduced motion (no transitions or
 * animations). A page starts with both on and follows the run of the shell it first heard from.
 */
import { useSyncExternalStore } from 'react';
import { MotionGlobalConfig, visualElementStore } from 'motion/react';
import type {
  EffectsMode,
  EffectsSample,
  EffectsSnapshot,
  SamplePermit,
  SystemMotion,
} from './ipc-bindings.generated';
import { commands, listen } from './ipc';
import { usePageServices } from '@/services/context';
import { pageServices, serviceAccessor } from '@/services/registry';

export type { EffectsMode, EffectsSample, EffectsSnapshot, SamplePermit, SystemMotion };

export const VISUAL_EFFECTS_CHANGED_EVENT = 'visual-effects://changed';

export const INITIAL_EFFECTS: EffectsSnapshot = Object.freeze({
  sessionId: '',
  revision: 0,
  mode: 'auto',
  autoForSession: 'smooth',
  nextAuto: null,
  systemMotion: 'unknown',
  reduceMotion: true,
  lowEffects: true,
  reason: 'unknown',
  persistence: 'session_only',
});

export interface VisualEffectsApi {
  get(): Promise<EffectsSnapshot>;
  setMode(mode: EffectsMode): Promise<EffectsSnapshot>;
  environment(sessionId: string, systemMotion: SystemMotion): Promise<EffectsSnapshot>;
  beginSample(sessionId: string): Promise<SamplePermit | null>;
  reportSample(sample: EffectsSample): Promise<EffectsSnapshot>;
  subscribe(listener: (snapshot: EffectsSnapshot) => void): Promise<() => void>;
}

export const visualEffectsApi: VisualEffectsApi = {
  get: () => commands.getVisualEffects(),
  setMode: (mode) => commands.setVisualEffectsMode(mode),
  environment: (sessionId, systemMotion) => commands.reportVisualEffectsEnvironment(sessionId, systemMotion),
  beginSample: (sessionId) => commands.beginVisualEffectsSample(sessionId),
  reportSample: (sample) => commands.reportVisualEffectsSample(sample),
  subscribe: (listener) =>
    listen<EffectsSnapshot>(VISUAL_EFFECTS_CHANGED_EVENT, (event) => listener(event.payload)),
};

export interface VisualEffectsStore {
  readonly api: VisualEffectsApi;
  getSnapshot(): EffectsSnapshot;
  isUnavailable(): boolean;
  subscribe(listener: () => void): () => void;
  accept(snapshot: EffectsSnapshot): void;
  refresh(): Promise<void>;
  environment(motion: SystemMotion): Promise<void>;
  setMode(mode: EffectsMode): Promise<void>;
}

const SNAPSHOT_KEYS = Object.keys(INITIAL_EFFECTS) as (keyof EffectsSnapshot)[];

function sameSnapshot(a: EffectsSnapshot, b: EffectsSnapshot): boolean {
  return SNAPSHOT_KEYS.every((key) => a[key] === b[key]);
}

export function createVisualEffectsStore(
  api: VisualEffectsApi = visualEffectsApi,
  apply: (snapshot: EffectsSnapshot) => void = applyEffectsToDocument,
): VisualEffectsStore {
  let snapshot: EffectsSnapshot = INITIAL_EFFECTS;
  let unavailable = false;
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  const markUnavailable = () => {
    unavailable = true;
    notify();
  };

  const store: VisualEffectsStore = {
    api,
    getSnapshot: () => snapshot,
    isUnavailable: () => unavailable,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    accept(next) {
      if (!next || typeof next !== 'object' || typeof next.sessionId !== 'string') return;
      if (snapshot.sessionId !== '' && next.sessionId !== snapshot.sessionId) return;
      if (next.revision < snapshot.revision) return;
      if (sameSnapshot(next, snapshot) && !unavailable) return;
      snapshot = next;
      unavailable = false;
      apply(next);
      notify();
    },
    async refresh() {
      try {
        store.accept(await api.get());
      } catch {
        markUnavailable();
      }
    },
    async environment(motion) {
      if (snapshot.sessionId === '') return;
      try {
        store.accept(await api.environment(snapshot.sessionId, motion));
      } catch {
        markUnavailable();
      }
    },
    async setMode(mode) {
      try {
        store.accept(await api.setMode(mode));
      } catch (error) {
        markUnavailable();
        throw error;
      }
    },
  };
  return store;
}

/** The page's visual-effects store, owned by its services. */
export const visualEffectsStore: VisualEffectsStore = serviceAccessor((services) => services.visualEffects);

const LOW_EFFECTS_ATTRIBUTE = 'data-zq-low-effects';
const REDUCE_MOTION_ATTRIBUTE = 'data-zq-reduce-motion';

/** Mirrors a snapshot onto the root element; the animation library only hears of real changes. */
export function applyEffectsToDocument(next: EffectsSnapshot): void {
  const root = document.documentElement;
  const before = root.getAttribute(REDUCE_MOTION_ATTRIBUTE);
  const reduce = next.reduceMotion ? 'true' : 'false';
  root.setAttribute(LOW_EFFECTS_ATTRIBUTE, next.lowEffects ? 'true' : 'false');
  root.setAttribute(REDUCE_MOTION_ATTRIBUTE, reduce);
  if (before !== reduce) applyMotionPreference(next.reduceMotion);
}

/**
 * Switches the animation library without remounting anything: new animations jump to their end
 * while `reduce` holds, and the ones running now are brought to their end state.
 */
export function applyMotionPreference(reduce: boolean): void {
  MotionGlobalConfig.skipAnimations = reduce;
  switchDrivenElements(reduce);
  if (!reduce || typeof document.getAnimations !== 'function') return;
  for (const animation of document.getAnimations()) {
    // CSS animations and transitions are stopped by the root's style rules; the library's own
    // (Web Animations) ones are finished here so nothing is left half-way.
    if (isCssAnimation(animation)) continue;
    try {
      animation.finish();
    } catch {
      // An endless animation cannot be finished; cancelling it leaves the element at rest.
      animation.cancel();
    }
  }
}

/** What the animation library keeps for an element it drives, as far as switching it goes. */
interface DrivenElement {
  shouldReduceMotion: boolean | null;
  shouldSkipAnimations: boolean;
  values: Map<string, { animation?: { complete?: () => void } }>;
  projection?: { finishAnimation?: () => void };
}

/**
 * The library's mounted elements keep the preference they were mounted with, and its script-run
 * animations (springs, layout projection) are no Web Animations: each element is switched, and
 * what it runs now is brought to its end state.
 */
function switchDrivenElements(reduce: boolean): void {
  for (const element of document.querySelectorAll('*')) {
    const driven = visualElementStore.get(element) as DrivenElement | undefined;
    if (!driven) continue;
    driven.shouldReduceMotion = reduce;
    driven.shouldSkipAnimations = reduce;
    if (!reduce) continue;
    driven.values.forEach((value) => value.animation?.complete?.());
    driven.projection?.finishAnimation?.();
  }
}

function isCssAnimation(animation: Animation): boolean {
  return (
    (typeof CSSAnimation !== 'undefined' && animation instanceof CSSAnimation) ||
    (typeof CSSTransition !== 'undefined' && animation instanceof CSSTransition)
  );
}

export function isMotionReduced(): boolean {
  return pageServices().visualEffects.getSnapshot().reduceMotion;
}

function motionQuery(): MediaQueryList | null {
  try {
    return window.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
  } catch {
    return null;
  }
}

/** Starts one page's synchronisation with the shell; the returned function stops it. */
export function initializeVisualEffects(
  store: VisualEffectsStore = pageServices().visualEffects,
): () => void {
  applyEffectsToDocument(INITIAL_EFFECTS);
  const query = motionQuery();
  const preference = (): SystemMotion => (query ? (query.matches ? 'reduce' : 'allow') : 'unknown');

  let active = true;
  let running = false;
  let again = false;
  let unlisten: (() => void) | null = null;
  let subscribing = false;

  const subscribe = async () => {
    if (unlisten || subscribing) return;
    subscribing = true;
    try {
      const stop = await store.api.subscribe((snapshot) => {
        if (active) store.accept(snapshot);
      });
      if (active) unlisten = stop;
      else stop();
    } catch {
      // Without the event the page still follows the snapshots of its own calls.
    } finally {
      subscribing = false;
    }
  };

  const sync = async () => {
    if (running) {
      again = true;
      return;
    }
    running = true;
    try {
      do {
        again = false;
        await subscribe();
        if (!active) break;
        await store.refresh();
        if (!active) break;
        await store.environment(preference());
      } while (active && again);
    } finally {
      running = false;
    }
  };

  const onQueryChange = () => void sync();
  const onVisibility = () => {
    if (document.visibilityState === 'visible') void sync();
  };
  const onFocus = () => {
    if (document.visibilityState === 'visible') void sync();
  };
  query?.addEventListener?.('change', onQueryChange);
  document.addEventListener('visibilitychange', onVisibility);
  window.addEventListener('focus', onFocus);
  void sync();

  return () => {
    active = false;
    unlisten?.();
    unlisten = null;
    query?.removeEventListener?.('change', onQueryChange);
    document.removeEventListener('visibilitychange', onVisibility);
    window.removeEventListener('focus', onFocus);
  };
}

export function useVisualEffects(): EffectsSnapshot {
  const store = usePageServices().visualEffects;
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}

export function useReducedMotion(): boolean {
  const store = usePageServices().visualEffects;
  return useSyncExternalStore(store.subscribe, () => store.getSnapshot().reduceMotion);
}

export function useVisualEffectsUnavailable(): boolean {
  const store = usePageServices().visualEffects;
  return useSyncExternalStore(store.subscribe, store.isUnavailable);
}
