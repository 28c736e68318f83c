/**
 * Placeholders of entries announced by another device but not yet in the list, and the entry
 * actions whose failures the history page shows.
 */
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';
import {
  clearClipboardHistory,
  deleteClipboardEntry,
  getClipboardStats,
  restoreClipboardEntry,
} from '@/api/daemon/clipboard';
import { DaemonErrorCode, isDaemonApiError } from '@/api/daemon/errors';

export interface PendingClipboardEntry {
  entryId: string;
  attemptId: string | null;
  fromDevice: string;
  totalBytes: number | null;
  filenames: string[];
  createdAt: number;
}

export interface ClipboardState {
  /** Newest first. */
  pendingItems: PendingClipboardEntry[];
}

// The same texts in every language; the history page shows them as they stand.
export const PAYLOAD_UNAVAILABLE_TEXT = '该内容已不可用（数据已丢失），请从历史中删除该条目';
export const COPY_FAILED_TEXT = '复制到剪贴板失败';
export const REMOVE_FAILED_TEXT = '删除剪贴板内容失败';
export const CLEAR_FAILED_TEXT = '清空剪贴板内容失败';

export const copyToClipboard = createAsyncThunk<
  { id: string; success: true },
  string,
  { rejectValue: string }
>('clipboard/copyToClipboard', async (id, { rejectWithValue }) => {
  try {
    await restoreClipboardEntry(id);
    return { id, success: true };
  } catch (error) {
    const lost = isDaemonApiError(error) && error.code === DaemonErrorCode.PAYLOAD_UNAVAILABLE;
    return rejectWithValue(lost ? PAYLOAD_UNAVAILABLE_TEXT : COPY_FAILED_TEXT);
  }
});

export const removeClipboardItem = createAsyncThunk<string, string, { rejectValue: string }>(
  'clipboard/removeClipboardItem',
  async (id, { rejectWithValue }) => {
    try {
      await deleteClipboardEntry(id);
      return id;
    } catch {
      return rejectWithValue(REMOVE_FAILED_TEXT);
    }
  },
);

export const clearAllItems = createAsyncThunk<void, void, { rejectValue: string }>(
  'clipboard/clearAllItems',
  async (_arg, { rejectWithValue }) => {
    try {
      await clearClipboardHistory();
    } catch {
      return rejectWithValue(CLEAR_FAILED_TEXT);
    }
  },
);

export const clipboardSlice = createSlice({
  name: 'clipboard',
  initialState: { pendingItems: [] } as ClipboardState,
  reducers: {
    addPendingEntry(state, action: PayloadAction<PendingClipboardEntry>) {
      const entry = action.payload;
      if (!entry || typeof entry.entryId !== 'string') return;
      const index = state.pendingItems.findIndex((item) => item.entryId === entry.entryId);
      if (index >= 0) state.pendingItems[index] = entry;
      else state.pendingItems.unshift(entry);
    },
    removePendingEntry(state, action: PayloadAction<string>) {
      state.pendingItems = state.pendingItems.filter((item) => item.entryId !== action.payload);
    },
    removePendingEntryForAttempt(
      state,
      action: PayloadAction<{ entryId: string; attemptId: string | null }>,
    ) {
      const { entryId, attemptId } = action.payload ?? {};
      state.pendingItems = state.pendingItems.filter(
        (item) =>
          item.entryId !== entryId ||
          (attemptId !== null && attemptId !== undefined && item.attemptId !== attemptId),
      );
    },
  },
});

export const { addPendingEntry, removePendingEntry, removePendingEntryForAttempt } = clipboardSlice.actions;

export interface StatsState {
  stats: { totalItems: number; totalSize: number };
  loading: boolean;
  error: string | null;
}

export const fetchStats = createAsyncThunk<
  { totalItems: number; totalSize: number },
  void,
  { rejectValue: string }
>('stats/fetchStats', async (_arg, { rejectWithValue }) => {
  try {
    return await getClipboardStats();
  } catch (error) {
    return rejectWithValue(error instanceof Error ? error.message : String(error));
  }
});

export const statsSlice = createSlice({
  name: 'stats',
  initialState: { stats: { totalItems: 0, totalSize: 0 }, loading: false, error: null } as StatsState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchStats.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(fetchStats.fulfilled, (state, action) => {
        state.loading = false;
        state.stats = action.payload;
      })
      .addCase(fetchStats.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? null;
      });
  },
});
