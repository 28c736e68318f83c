import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';

// Every test starts from the services a fresh page load would make. Loaded on demand so that a
// test file's module mocks apply to the service modules too.
beforeEach(async () => {
  const { freshPageServices } = await import('./services');
  freshPageServices();
});
afterEach(() => cleanup());

// A wait lasts until its condition holds or the test's own time-out ends it. The library's
// default of one second is a guess at the machine's speed: a first lazy import or role query on
// a machine busy with other builds takes longer, and the test then failed with nothing wrong.
configure({ asyncUtilTimeout: 10_000 });

// jsdom has no PointerEvent; a MouseEvent with the pointer fields is enough for our handlers.
if (typeof window !== 'undefined' && typeof window.PointerEvent === 'undefined') {
  class PointerEventShim extends MouseEvent {
    readonly pointerId: number;
    readonly pointerType: string;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
      this.pointerType = init.pointerType ?? 'mouse';
    }
  }
  window.PointerEvent = PointerEventShim as unknown as typeof PointerEvent;
}
