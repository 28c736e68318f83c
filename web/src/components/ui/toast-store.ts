import type { ReactNode } from 'react';

export type ToastStatus = 'neutral' | 'info' | 'loading' | 'success' | 'error';

export interface ToastAction {
  label: string;
  onClick: () => void;
}

export interface Toast {
  id: string;
  title: ReactNode;
  description?: ReactNode;
  icon?: ReactNode;
  status: ToastStatus;
  duration: number;
  dismissible: boolean;
  action?: ToastAction;
  createdAt: number;
}

export interface ToastOptions {
  id?: string;
  description?: ReactNode;
  icon?: ReactNode;
  duration?: number;
  dismissible?: boolean;
  action?: ToastAction;
}

export const MAX_TOASTS = 4;
export const DEFAULT_TOAST_DURATION_MS = 4200;

let toasts: readonly Toast[] = [];
let counter = 0;
const listeners = new Set<() => void>();

function publish(next: readonly Toast[]): void {
  toasts = next;
  for (const listener of [...listeners]) listener();
}

function add(status: ToastStatus, title: ReactNode, options: ToastOptions = {}): string {
  const id = options.id ?? `toast-${++counter}`;
  const toast: Toast = {
    id,
    title,
    description: options.description,
    icon: options.icon,
    status,
    duration: options.duration ?? (status === 'loading' ? 0 : DEFAULT_TOAST_DURATION_MS),
    dismissible: options.dismissible ?? true,
    action: options.action,
    createdAt: Date.now(),
  };
  const index = toasts.findIndex((existing) => existing.id === id);
  if (index >= 0) {
    // Replacing keeps the toast's place and restarts its timer through the new createdAt.
    const next = [...toasts];
    next[index] = toast;
    publish(next);
  } else {
    publish([...toasts, toast].slice(-MAX_TOASTS));
  }
  return id;
}

export const toast = {
  message: (title: ReactNode, options?: ToastOptions) => add('neutral', title, options),
  success: (title: ReactNode, options?: ToastOptions) => add('success', title, options),
  error: (title: ReactNode, options?: ToastOptions) => add('error', title, options),
  info: (title: ReactNode, options?: ToastOptions) => add('info', title, options),
  loading: (title: ReactNode, options?: ToastOptions) => add('loading', title, options),
  dismiss: (id?: string) => publish(id === undefined ? [] : toasts.filter((existing) => existing.id !== id)),
};

export const toastStore = {
  getSnapshot: (): readonly Toast[] => toasts,
  subscribe: (listener: () => void): (() => void) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function resetToastsForTests(): void {
  toasts = [];
  counter = 0;
}
