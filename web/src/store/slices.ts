/**
 * Page-wide slices whose features arrive with the history and devices screens. They start empty
 * and only reset here; the screens add their own reducers.
 */
import { createSlice } from '@reduxjs/toolkit';

export const clipboardSlice = createSlice({
  name: 'clipboard',
  initialState: { items: [] as unknown[], placeholders: [] as unknown[] },
  reducers: { clipboardReset: () => ({ items: [], placeholders: [] }) },
});

export const statsSlice = createSlice({
  name: 'stats',
  initialState: { totalItems: 0, totalSize: 0 },
  reducers: {
    statsUpdated: (_state, action: { payload: { totalItems: number; totalSize: number } }) => action.payload,
  },
});

export const devicesSlice = createSlice({
  name: 'devices',
  initialState: { items: [] as unknown[] },
  reducers: { devicesReset: () => ({ items: [] }) },
});

export const fileTransferSlice = createSlice({
  name: 'fileTransfer',
  initialState: { transfers: {} as Record<string, unknown> },
  reducers: { fileTransfersReset: () => ({ transfers: {} }) },
});
