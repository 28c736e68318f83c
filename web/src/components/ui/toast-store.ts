import type { ReactNode } from 'react';
import { serviceAccessor } from '@/services/registry';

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

export interface ToastApi {
  message(title: ReactNode, options?: ToastOptions): string;
  success(title: ReactNode, options?: ToastOptions): string;
  error(title: ReactNode, options?: ToastOptions): string;
  info(title: ReactNode, options?: ToastOptions): string;
  loading(title: ReactNode, options?: ToastOptions): string;
  dismiss(id?: string): void;
}

export interface ToastStore {
  getSnapshot(): readonly Toast[];
  subscribe(listener: () => void): () => void;
}

/** One page's toasts: the calls that show them and the store the toaster renders. */
export function createToastStore(): { toast: ToastApi; store: ToastStore } {
  let toasts: readonly Toast[] = [];
  let counter = 0;
  const listeners = new Set<() => void>();

  const publish = (next: readonly Toast[]): void => {
    toasts = next;
    for (const listener of [...listeners]) listener();
  };

  const add = (status: ToastStatus, title: ReactNode, options: ToastOptions = {}): string => {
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
  };

  return {
    toast: {
      message: (title, options) => add('neutral', title, options),
      success: (title, options) => add('success', title, options),
      error: (title, options) => add('error', title, options),
      info: (title, options) => add('info', title, options),
      loading: (title, options) => add('loading', title, options),
      dismiss: (id) => publish(id === undefined ? [] : toasts.filter((existing) => existing.id !== id)),
    },
    store: {
      getSnapshot: () => toasts,
      subscribe: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    },
  };
}

/** The page's toasts, owned by its services. */
export const toast: ToastApi = serviceAccessor((services) => services.toasts.toast);
export const toastStore: ToastStore = serviceAccessor((services) => services.toasts.store);
