import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import { toast, toastStore } from './toast-store';
import { Toaster } from './Toaster';
import { freshPageServices } from '@/test/services';

beforeEach(() => freshPageServices());
afterEach(() => {
  act(() => toast.dismiss());
  vi.useRealTimers();
});

const ids = () => toastStore.getSnapshot().map((item) => item.id);

describe('toast store', () => {
  it('keeps at most four toasts, dropping the oldest', () => {
    for (let i = 1; i <= 5; i++) toast.message(`t${i}`);
    expect(ids()).toEqual(['toast-2', 'toast-3', 'toast-4', 'toast-5']);
  });

  it('replaces a toast by id in place', () => {
    toast.info('a');
    toast.loading('saving', { id: 'save' });
    toast.info('c');
    toast.success('saved', { id: 'save' });
    expect(ids()).toEqual(['toast-1', 'save', 'toast-2']);
    expect(toastStore.getSnapshot()[1]).toMatchObject({ status: 'success', title: 'saved', duration: 4200 });
  });

  it('gives loading toasts no timeout and others 4200 ms by default', () => {
    toast.loading('wait');
    toast.error('bad');
    expect(toastStore.getSnapshot().map((item) => item.duration)).toEqual([0, 4200]);
  });

  it('dismisses one toast or all of them', () => {
    const first = toast.message('a');
    toast.message('b');
    toast.dismiss(first);
    expect(ids()).toEqual(['toast-2']);
    toast.dismiss();
    expect(ids()).toEqual([]);
  });
});

describe('Toaster timers', () => {
  it('dismisses a timed toast after its duration, restarts the timer on replace, and keeps loading toasts', () => {
    vi.useFakeTimers();
    render(<Toaster />);
    act(() => {
      toast.loading('sync', { id: 'sync' });
      toast.info('hello', { duration: 1000 });
    });
    act(() => vi.advanceTimersByTime(600));
    act(() => {
      toast.info('hello again', { id: 'toast-1', duration: 1000 });
    });
    act(() => vi.advanceTimersByTime(600));
    expect(ids()).toEqual(['sync', 'toast-1']);
    act(() => vi.advanceTimersByTime(500));
    expect(ids()).toEqual(['sync']);
    act(() => vi.advanceTimersByTime(60_000));
    expect(ids()).toEqual(['sync']);
    expect(screen.getByRole('list', { name: 'Notifications' })).toBeInTheDocument();
  });
});
