/** The page-wide store sections, one module each under ./slices. */
export { clipboardSlice, statsSlice } from './slices/clipboardSlice';
export { devicesSlice } from './slices/devicesSlice';
export { fileTransferSlice } from './slices/fileTransferSlice';
