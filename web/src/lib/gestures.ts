import { useCallback, useEffect, useRef, type RefObject } from 'react';

/** Marker class: no touch callout, and no text selection on coarse pointers. */
export const TOUCH_GESTURE_CONTENT_CLASS = 'zq-touch-gesture-content';

// Every open layer registers its inside test, so stacked layers never swallow a press meant for
// each other.
const openLayers = new Set<(target: Node) => boolean>();

export interface DismissOptions {
  behavior?: 'pass-through' | 'consume';
  escape?: boolean;
  ignore?: (target: Node) => boolean;
}

export function useDismiss(
  open: boolean,
  onDismiss: () => void,
  layer: RefObject<HTMLElement | null>,
  options: DismissOptions = {},
): void {
  const { behavior = 'pass-through', escape = true, ignore } = options;
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;

  useEffect(() => {
    if (!open) return;
    const inside = (target: Node) => !!layer.current?.contains(target) || !!ignore?.(target);
    openLayers.add(inside);
    let swallowing = false;
    let dismissingPointer: number | null = null;

    const endSwallow = () => {
      swallowing = false;
      document.removeEventListener('click', onClick, true);
    };
    const onClick = (event: MouseEvent) => {
      if (!swallowing) return;
      event.preventDefault();
      event.stopPropagation();
      endSwallow();
    };
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (swallowing && event.pointerId !== dismissingPointer) endSwallow();
      if (!target || inside(target)) return;
      const claimedByOtherLayer = [...openLayers].some((test) => test !== inside && test(target));
      dismiss.current();
      if (behavior === 'consume' && !claimedByOtherLayer) {
        event.preventDefault();
        event.stopPropagation();
        swallowing = true;
        dismissingPointer = event.pointerId;
        document.addEventListener('click', onClick, true);
      }
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (swallowing) endSwallow();
      if (escape && event.key === 'Escape') dismiss.current();
    };
    const onPointerCancel = (event: PointerEvent) => {
      if (swallowing && event.pointerId !== dismissingPointer) endSwallow();
    };

    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('pointercancel', onPointerCancel, true);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      openLayers.delete(inside);
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('pointercancel', onPointerCancel, true);
      document.removeEventListener('keydown', onKeyDown, true);
      // A swallow in progress stays armed for the click that follows the dismissing press.
      if (!swallowing) document.removeEventListener('click', onClick, true);
    };
  }, [open, layer, behavior, escape, ignore]);
}

interface PointerLike {
  pointerType: string;
  pointerId: number;
  buttons: number;
}

export function isHoveringPointer(event: PointerLike): boolean {
  return event.pointerType !== 'touch' && event.buttons === 0;
}

/** Hover that ignores touch: a contact pointer neither enters nor leaves. */
export function useHoverGesture() {
  const contactPointers = useRef(new Set<number>());
  const enter = useCallback((event: PointerLike) => {
    if (isHoveringPointer(event)) return true;
    contactPointers.current.add(event.pointerId);
    return false;
  }, []);
  const leave = useCallback((event: PointerLike) => {
    if (contactPointers.current.delete(event.pointerId) || event.pointerType === 'touch') return false;
    return true;
  }, []);
  return { enter, leave };
}

export interface TapRecord<S> {
  pointerType: string;
  state: S;
}

/** A record made at pointer down and taken once by the click; a click without one came from keys. */
export function useTapGesture<S>() {
  const record = useRef<TapRecord<S> | null>(null);
  return {
    start: useCallback((event: { pointerType: string }, state: S) => {
      record.current = { pointerType: event.pointerType, state };
    }, []),
    take: useCallback((): TapRecord<S> | null => {
      const taken = record.current;
      record.current = null;
      return taken;
    }, []),
    drop: useCallback(() => {
      record.current = null;
    }, []),
  };
}

export function holdSelection(element: HTMLElement): () => void {
  const previous = element.style.userSelect;
  const previousWebkit = element.style.getPropertyValue('-webkit-user-select');
  element.style.userSelect = 'none';
  element.style.setProperty('-webkit-user-select', 'none');
  return () => {
    element.style.userSelect = previous;
    element.style.setProperty('-webkit-user-select', previousWebkit);
  };
}
