import { configureStore } from '@reduxjs/toolkit';
import { useDispatch, useSelector } from 'react-redux';
import { appApi } from '@/api/daemon/app-api';
import { createDiagnosticsEnhancer } from '@/lib/diagnostics';
import { clipboardSlice, devicesSlice, fileTransferSlice, statsSlice } from './slices';

export const store = configureStore({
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

export type RootState = ReturnType<typeof store.getState>;
export type AppDispatch = typeof store.dispatch;

export const useAppDispatch = useDispatch.withTypes<AppDispatch>();
export const useAppSelector = useSelector.withTypes<RootState>();
