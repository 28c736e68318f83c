import { createContext, useContext } from 'react';

export interface TitleBarSlotValue {
  rightSlotHost: HTMLElement | null;
}
export interface SidebarSlotValue {
  contentToolbarHost: HTMLElement | null;
}

export const TitleBarSlotContext = createContext<TitleBarSlotValue | null>(null);
export const SidebarSlotContext = createContext<SidebarSlotValue | null>(null);

export function useTitleBarSlot(): TitleBarSlotValue {
  const value = useContext(TitleBarSlotContext);
  if (!value) throw new Error('useTitleBarSlot must be used within TitleBarSlotProvider');
  return value;
}

export function useSidebarSlot(): SidebarSlotValue {
  const value = useContext(SidebarSlotContext);
  if (!value) throw new Error('useSidebarSlot must be used within SidebarSlotContext');
  return value;
}
