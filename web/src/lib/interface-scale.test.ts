import { describe, expect, it, vi } from 'vitest';
import {
  nextUiScale,
  readStoredUiScale,
  setUiScale,
  subscribeUiScaleChanges,
  UI_SCALE_CHANGED_EVENT,
  UI_SCALE_STORAGE_KEY,
} from './interface-scale';

describe('interface scale', () => {
  it.each([
    ['1.05', 1.05, 1.1, 1],
    ['abc', 1, 1.1, 0.9],
    ['', 1, 1.1, 0.9],
    ['3', 1.5, 1.5, 1.25],
    ['0.5', 0.8, 0.9, 0.8],
    ['1.256', 1.26, 1.5, 1.25],
  ])('stored %j reads as %s, zooms in to %s and out to %s', (stored, read, zoomIn, zoomOut) => {
    window.localStorage.setItem(UI_SCALE_STORAGE_KEY, stored);
    expect(readStoredUiScale()).toBe(read);
    expect(nextUiScale(read, 'in')).toBe(zoomIn);
    expect(nextUiScale(read, 'out')).toBe(zoomOut);
  });

  it('a missing value reads as 1; setting clamps, stores and announces', () => {
    window.localStorage.removeItem(UI_SCALE_STORAGE_KEY);
    expect(readStoredUiScale()).toBe(1);
    const heard = vi.fn();
    const stop = subscribeUiScaleChanges(heard);
    const announced = vi.fn();
    window.addEventListener(UI_SCALE_CHANGED_EVENT, announced);
    expect(setUiScale(2)).toBe(1.5);
    expect(window.localStorage.getItem(UI_SCALE_STORAGE_KEY)).toBe('1.5');
    expect(heard).toHaveBeenCalledWith(1.5);
    expect(announced).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new StorageEvent('storage', { key: UI_SCALE_STORAGE_KEY }));
    expect(heard).toHaveBeenCalledTimes(2);
    stop();
    window.removeEventListener(UI_SCALE_CHANGED_EVENT, announced);
  });
});
