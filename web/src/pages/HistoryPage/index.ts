export { HistoryPage } from './HistoryPage';
export { useHistoryController } from './useHistoryController';
