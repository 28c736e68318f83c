import { configureStore } from '@reduxjs/toolkit';
import { useDispatch, useSelector } from 'react-redux';
import { appApi } from '@/api/daemon/app-api';
import { createDiagnosticsEnhancer } from '@/lib/diagnostics';
import { clipboardSlice, devicesSlice, fileTransferSlice, statsSlice } from './slices';

/** A fresh Redux store; each page entry makes one, and so does a test that renders with a store. */
export function createAppStore() {
  return configureStore({
    reducer: {
      [appApi.reducerPath]: appApi.reducer,
      clipboard: clipboardSlice.reducer,
      stats: statsSlice.reducer,
      devices: devicesSlice.reducer,
      fileTransfer: fileTransferSlice.reducer,
    },
    middleware: (getDefault) => getDefault().concat(appApi.middleware),
    enhancers: (getDefault) => {
      const reporting = createDiagnosticsEnhancer();
      return reporting ? getDefault().concat(reporting) : getDefault();
    },
  });
}

export type AppStore = ReturnType<typeof createAppStore>;
export type RootState = ReturnType<AppStore['getState']>;
export type AppDispatch = AppStore['dispatch'];

export const useAppDispatch = useDispatch.withTypes<AppDispatch>();
export const useAppSelector = useSelector.withTypes<RootState>();
