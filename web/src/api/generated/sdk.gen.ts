/**
 * The daemon's route functions: one per operation, each a method, a path template and whether
 * its body travels as JSON. All run on the shared client of client.gen.
 */
import type { HttpMethod, RequestOptions, RequestResult } from './client';
import { client } from './client.gen';

function route(method: HttpMethod, url: string, jsonBody: boolean, unbounded = false) {
  return <TData = unknown>(options: RequestOptions = {}): Promise<RequestResult<TData>> =>
    client.request<TData>({ ...options, method, url, jsonBody, unbounded });
}

/** Routes whose work can take long by nature: no request deadline. */
const LONG = true;

export const captureUiEvent = route('POST', '/analytics/capture', true);
export const authConnect = route('POST', '/auth/connect', true);
export const getClipboardBlob = route('GET', '/clipboard/blobs/{blob_id}', false);
export const cancelClipboardTransfer = route('POST', '/clipboard/cancel-transfer/{transfer_id}', true);
export const captureCurrentClipboard = route('POST', '/clipboard/capture-current', false);
export const dispatchClipboardText = route('POST', '/clipboard/dispatch', true);
export const dispatchClipboardFile = route('POST', '/clipboard/dispatch-file', true, LONG);
export const listClipboardEntries = route('GET', '/clipboard/entries', false);
export const clearClipboardHistory = route('POST', '/clipboard/entries/clear', false, LONG);
export const deleteClipboardEntry = route('DELETE', '/clipboard/entries/{id}', false);
export const getClipboardEntry = route('GET', '/clipboard/entries/{id}', false);
export const getClipboardEntryDelivery = route('GET', '/clipboard/entries/{id}/delivery', false);
export const toggleClipboardEntryFavorite = route('POST', '/clipboard/entries/{id}/favorite', true);
export const getClipboardEntryFile = route('GET', '/clipboard/entries/{id}/file', false, LONG);
export const getEntryReceiveProgress = route('GET', '/clipboard/entries/{id}/receive', false);
export const cancelEntryReceive = route('POST', '/clipboard/entries/{id}/receive/cancel', true);
export const getClipboardEntryResource = route('GET', '/clipboard/entries/{id}/resource', false);
export const listEntryReceiveProgress = route('GET', '/clipboard/receives', false);
export const resendClipboardEntry = route('POST', '/clipboard/resend', true);
export const restoreClipboardEntry = route('POST', '/clipboard/restore/{entry_id}', false);
export const getClipboardStats = route('GET', '/clipboard/stats', false);
export const getClipboardThumbnail = route('GET', '/clipboard/thumbnails/{rep_id}', false);
export const exportConfig = route('POST', '/config/export', true, LONG);
export const importConfig = route('POST', '/config/import', true, LONG);
export const previewConfigImport = route('POST', '/config/import/preview', true, LONG);
export const getLocalDeviceInfo = route('GET', '/device/me', false);
export const getDiagnosticCaptureStatus = route('GET', '/diagnostics/capture', false);
export const startDiagnosticCapture = route('POST', '/diagnostics/capture/start', true, LONG);
export const stopDiagnosticCapture = route('POST', '/diagnostics/capture/stop', true, LONG);
export const getDebugStatus = route('GET', '/diagnostics/debug', false);
export const updateDebugMode = route('PUT', '/diagnostics/debug', true);
export const exportLogs = route('POST', '/diagnostics/log-export', true, LONG);
export const factoryResetSpace = route('POST', '/encryption/factory-reset', false, LONG);
export const verifyKeychainAccess = route('GET', '/encryption/keychain-access', false, LONG);
export const lockEncryptionSession = route('POST', '/encryption/lock', false);
export const changeEncryptionPassphrase = route('POST', '/encryption/passphrase', true, LONG);
export const getProfileRecovery = route('GET', '/encryption/recovery', false);
export const getEncryptionState = route('GET', '/encryption/state', false);
export const unlockEncryptionSession = route('POST', '/encryption/unlock', false, LONG);
export const unlockSpaceWithPassphrase = route('POST', '/encryption/unlock-with-passphrase', true, LONG);
export const getHealth = route('GET', '/health', false);
export const signalLifecycleReady = route('POST', '/lifecycle/ready', false);
export const requestLifecycleRestart = route('POST', '/lifecycle/restart', true, LONG);
export const retryLifecycle = route('POST', '/lifecycle/retry', false);
export const getLifecycleStatus = route('GET', '/lifecycle/status', false);
export const getDeviceGroupChoices = route('GET', '/member/device-group-choices', false);
export const chooseDeviceGroup = route('POST', '/member/device-group-choices', true);
export const getSpaceProtection = route('GET', '/member/protection', false);
export const getMemberSyncPreferences = route('GET', '/member/{device_id}/sync-preferences', false);
export const updateMemberSyncPreferences = route('PATCH', '/member/{device_id}/sync-preferences', true);
export const listMobileDevices = route('GET', '/mobile-sync/devices', false);
export const registerMobileDevice = route('POST', '/mobile-sync/devices', true);
export const revokeMobileDevice = route('DELETE', '/mobile-sync/devices/{device_id}', false);
export const updateMobileDevice = route('PATCH', '/mobile-sync/devices/{device_id}', true);
export const rotateMobilePassword = route('POST', '/mobile-sync/devices/{device_id}/rotate-password', true);
export const listMobileLanInterfaces = route('GET', '/mobile-sync/lan-interfaces', false);
export const getMobileSyncSettings = route('GET', '/mobile-sync/settings', false);
export const updateMobileSyncSettings = route('PATCH', '/mobile-sync/settings', true);
export const getNetworkRecoveryStatus = route('GET', '/network/recovery', false);
export const recoverNetwork = route('POST', '/network/recovery', false, LONG);
export const listPairedDevices = route('GET', '/paired-devices', false);
export const unpairDevice = route('POST', '/pairing/unpair', true);
export const listPeers = route('GET', '/peers', false);
export const notifyConnectivityOpportunity = route('POST', '/presence/opportunity', true);
export const refreshPresence = route('POST', '/presence/refresh', false);
export const searchQuery = route('GET', '/search/query', false);
export const rebuildSearchIndex = route('POST', '/search/rebuild', false, LONG);
export const getSearchStatus = route('GET', '/search/status', false);
export const getSearchTags = route('GET', '/search/tags', false);
export const getSettings = route('GET', '/settings', false);
export const updateSettings = route('PUT', '/settings', true);
export const getCustomRelays = route('GET', '/settings/custom-relays', false);
export const mutateCustomRelay = route('POST', '/settings/custom-relays', true);
export const saveRelay = route('PUT', '/settings/relay', true);
export const getRelayCredentialStatus = route('POST', '/settings/relay-credential/status', true);
export const probeRelayUrl = route('POST', '/settings/relay-probe', true, LONG);
export const getStatus = route('GET', '/status', false);
export const clearStorageCache = route('POST', '/storage/clear-cache', true, LONG);
export const getStorageStats = route('GET', '/storage/stats', false);
export const listUpgradeBackups = route('GET', '/storage/upgrade-backups', false);
export const deleteUpgradeBackup = route('DELETE', '/storage/upgrade-backups/{id}', true, LONG);
export const acknowledgeUpgrade = route('POST', '/upgrade/ack', false);
export const getUpgradeStatus = route('GET', '/upgrade/status', false);
export const setupV2Cancel = route('POST', '/v2/setup/cancel', false);
export const setupV2CancelJoin = route('POST', '/v2/setup/cancel-join', true);
export const setupV2Initialize = route('POST', '/v2/setup/initialize', true, LONG);
export const setupV2IssueInvitation = route('POST', '/v2/setup/issue-invitation', false);
export const setupV2Redeem = route('POST', '/v2/setup/redeem', true, LONG);
export const setupV2Reset = route('POST', '/v2/setup/reset', false, LONG);
export const setupV2GetState = route('GET', '/v2/setup/state', false);
export const setupV2SwitchSpace = route('POST', '/v2/setup/switch-space', true, LONG);
export const websocketUpgrade = route('GET', '/ws', false, LONG);

/** Every route, for tests and tooling. */
export const ROUTES = [
  { operation: 'captureUiEvent', method: 'POST', path: '/analytics/capture', jsonBody: true },
  { operation: 'authConnect', method: 'POST', path: '/auth/connect', jsonBody: true },
  { operation: 'getClipboardBlob', method: 'GET', path: '/clipboard/blobs/{blob_id}', jsonBody: false },
  {
    operation: 'cancelClipboardTransfer',
    method: 'POST',
    path: '/clipboard/cancel-transfer/{transfer_id}',
    jsonBody: true,
  },
  {
    operation: 'captureCurrentClipboard',
    method: 'POST',
    path: '/clipboard/capture-current',
    jsonBody: false,
  },
  { operation: 'dispatchClipboardText', method: 'POST', path: '/clipboard/dispatch', jsonBody: true },
  { operation: 'dispatchClipboardFile', method: 'POST', path: '/clipboard/dispatch-file', jsonBody: true },
  { operation: 'listClipboardEntries', method: 'GET', path: '/clipboard/entries', jsonBody: false },
  { operation: 'clearClipboardHistory', method: 'POST', path: '/clipboard/entries/clear', jsonBody: false },
  { operation: 'deleteClipboardEntry', method: 'DELETE', path: '/clipboard/entries/{id}', jsonBody: false },
  { operation: 'getClipboardEntry', method: 'GET', path: '/clipboard/entries/{id}', jsonBody: false },
  {
    operation: 'getClipboardEntryDelivery',
    method: 'GET',
    path: '/clipboard/entries/{id}/delivery',
    jsonBody: false,
  },
  {
    operation: 'toggleClipboardEntryFavorite',
    method: 'POST',
    path: '/clipboard/entries/{id}/favorite',
    jsonBody: true,
  },
  {
    operation: 'getClipboardEntryFile',
    method: 'GET',
    path: '/clipboard/entries/{id}/file',
    jsonBody: false,
  },
  {
    operation: 'getEntryReceiveProgress',
    method: 'GET',
    path: '/clipboard/entries/{id}/receive',
    jsonBody: false,
  },
  {
    operation: 'cancelEntryReceive',
    method: 'POST',
    path: '/clipboard/entries/{id}/receive/cancel',
    jsonBody: true,
  },
  {
    operation: 'getClipboardEntryResource',
    method: 'GET',
    path: '/clipboard/entries/{id}/resource',
    jsonBody: false,
  },
  { operation: 'listEntryReceiveProgress', method: 'GET', path: '/clipboard/receives', jsonBody: false },
  { operation: 'resendClipboardEntry', method: 'POST', path: '/clipboard/resend', jsonBody: true },
  {
    operation: 'restoreClipboardEntry',
    method: 'POST',
    path: '/clipboard/restore/{entry_id}',
    jsonBody: false,
  },
  { operation: 'getClipboardStats', method: 'GET', path: '/clipboard/stats', jsonBody: false },
  {
    operation: 'getClipboardThumbnail',
    method: 'GET',
    path: '/clipboard/thumbnails/{rep_id}',
    jsonBody: false,
  },
  { operation: 'exportConfig', method: 'POST', path: '/config/export', jsonBody: true },
  { operation: 'importConfig', method: 'POST', path: '/config/import', jsonBody: true },
  { operation: 'previewConfigImport', method: 'POST', path: '/config/import/preview', jsonBody: true },
  { operation: 'getLocalDeviceInfo', method: 'GET', path: '/device/me', jsonBody: false },
  { operation: 'getDiagnosticCaptureStatus', method: 'GET', path: '/diagnostics/capture', jsonBody: false },
  { operation: 'startDiagnosticCapture', method: 'POST', path: '/diagnostics/capture/start', jsonBody: true },
  { operation: 'stopDiagnosticCapture', method: 'POST', path: '/diagnostics/capture/stop', jsonBody: true },
  { operation: 'getDebugStatus', method: 'GET', path: '/diagnostics/debug', jsonBody: false },
  { operation: 'updateDebugMode', method: 'PUT', path: '/diagnostics/debug', jsonBody: true },
  { operation: 'exportLogs', method: 'POST', path: '/diagnostics/log-export', jsonBody: true },
  { operation: 'factoryResetSpace', method: 'POST', path: '/encryption/factory-reset', jsonBody: false },
  { operation: 'verifyKeychainAccess', method: 'GET', path: '/encryption/keychain-access', jsonBody: false },
  { operation: 'lockEncryptionSession', method: 'POST', path: '/encryption/lock', jsonBody: false },
  { operation: 'changeEncryptionPassphrase', method: 'POST', path: '/encryption/passphrase', jsonBody: true },
  { operation: 'getProfileRecovery', method: 'GET', path: '/encryption/recovery', jsonBody: false },
  { operation: 'getEncryptionState', method: 'GET', path: '/encryption/state', jsonBody: false },
  { operation: 'unlockEncryptionSession', method: 'POST', path: '/encryption/unlock', jsonBody: false },
  {
    operation: 'unlockSpaceWithPassphrase',
    method: 'POST',
    path: '/encryption/unlock-with-passphrase',
    jsonBody: true,
  },
  { operation: 'getHealth', method: 'GET', path: '/health', jsonBody: false },
  { operation: 'signalLifecycleReady', method: 'POST', path: '/lifecycle/ready', jsonBody: false },
  { operation: 'requestLifecycleRestart', method: 'POST', path: '/lifecycle/restart', jsonBody: true },
  { operation: 'retryLifecycle', method: 'POST', path: '/lifecycle/retry', jsonBody: false },
  { operation: 'getLifecycleStatus', method: 'GET', path: '/lifecycle/status', jsonBody: false },
  {
    operation: 'getDeviceGroupChoices',
    method: 'GET',
    path: '/member/device-group-choices',
    jsonBody: false,
  },
  { operation: 'chooseDeviceGroup', method: 'POST', path: '/member/device-group-choices', jsonBody: true },
  { operation: 'getSpaceProtection', method: 'GET', path: '/member/protection', jsonBody: false },
  {
    operation: 'getMemberSyncPreferences',
    method: 'GET',
    path: '/member/{device_id}/sync-preferences',
    jsonBody: false,
  },
  {
    operation: 'updateMemberSyncPreferences',
    method: 'PATCH',
    path: '/member/{device_id}/sync-preferences',
    jsonBody: true,
  },
  { operation: 'listMobileDevices', method: 'GET', path: '/mobile-sync/devices', jsonBody: false },
  { operation: 'registerMobileDevice', method: 'POST', path: '/mobile-sync/devices', jsonBody: true },
  {
    operation: 'revokeMobileDevice',
    method: 'DELETE',
    path: '/mobile-sync/devices/{device_id}',
    jsonBody: false,
  },
  {
    operation: 'updateMobileDevice',
    method: 'PATCH',
    path: '/mobile-sync/devices/{device_id}',
    jsonBody: true,
  },
  {
    operation: 'rotateMobilePassword',
    method: 'POST',
    path: '/mobile-sync/devices/{device_id}/rotate-password',
    jsonBody: true,
  },
  {
    operation: 'listMobileLanInterfaces',
    method: 'GET',
    path: '/mobile-sync/lan-interfaces',
    jsonBody: false,
  },
  { operation: 'getMobileSyncSettings', method: 'GET', path: '/mobile-sync/settings', jsonBody: false },
  { operation: 'updateMobileSyncSettings', method: 'PATCH', path: '/mobile-sync/settings', jsonBody: true },
  { operation: 'getNetworkRecoveryStatus', method: 'GET', path: '/network/recovery', jsonBody: false },
  { operation: 'recoverNetwork', method: 'POST', path: '/network/recovery', jsonBody: false },
  { operation: 'listPairedDevices', method: 'GET', path: '/paired-devices', jsonBody: false },
  { operation: 'unpairDevice', method: 'POST', path: '/pairing/unpair', jsonBody: true },
  { operation: 'listPeers', method: 'GET', path: '/peers', jsonBody: false },
  {
    operation: 'notifyConnectivityOpportunity',
    method: 'POST',
    path: '/presence/opportunity',
    jsonBody: true,
  },
  { operation: 'refreshPresence', method: 'POST', path: '/presence/refresh', jsonBody: false },
  { operation: 'searchQuery', method: 'GET', path: '/search/query', jsonBody: false },
  { operation: 'rebuildSearchIndex', method: 'POST', path: '/search/rebuild', jsonBody: false },
  { operation: 'getSearchStatus', method: 'GET', path: '/search/status', jsonBody: false },
  { operation: 'getSearchTags', method: 'GET', path: '/search/tags', jsonBody: false },
  { operation: 'getSettings', method: 'GET', path: '/settings', jsonBody: false },
  { operation: 'updateSettings', method: 'PUT', path: '/settings', jsonBody: true },
  { operation: 'getCustomRelays', method: 'GET', path: '/settings/custom-relays', jsonBody: false },
  { operation: 'mutateCustomRelay', method: 'POST', path: '/settings/custom-relays', jsonBody: true },
  { operation: 'saveRelay', method: 'PUT', path: '/settings/relay', jsonBody: true },
  {
    operation: 'getRelayCredentialStatus',
    method: 'POST',
    path: '/settings/relay-credential/status',
    jsonBody: true,
  },
  { operation: 'probeRelayUrl', method: 'POST', path: '/settings/relay-probe', jsonBody: true },
  { operation: 'getStatus', method: 'GET', path: '/status', jsonBody: false },
  { operation: 'clearStorageCache', method: 'POST', path: '/storage/clear-cache', jsonBody: true },
  { operation: 'getStorageStats', method: 'GET', path: '/storage/stats', jsonBody: false },
  { operation: 'listUpgradeBackups', method: 'GET', path: '/storage/upgrade-backups', jsonBody: false },
  {
    operation: 'deleteUpgradeBackup',
    method: 'DELETE',
    path: '/storage/upgrade-backups/{id}',
    jsonBody: true,
  },
  { operation: 'acknowledgeUpgrade', method: 'POST', path: '/upgrade/ack', jsonBody: false },
  { operation: 'getUpgradeStatus', method: 'GET', path: '/upgrade/status', jsonBody: false },
  { operation: 'setupV2Cancel', method: 'POST', path: '/v2/setup/cancel', jsonBody: false },
  { operation: 'setupV2CancelJoin', method: 'POST', path: '/v2/setup/cancel-join', jsonBody: true },
  { operation: 'setupV2Initialize', method: 'POST', path: '/v2/setup/initialize', jsonBody: true },
  {
    operation: 'setupV2IssueInvitation',
    method: 'POST',
    path: '/v2/setup/issue-invitation',
    jsonBody: false,
  },
  { operation: 'setupV2Redeem', method: 'POST', path: '/v2/setup/redeem', jsonBody: true },
  { operation: 'setupV2Reset', method: 'POST', path: '/v2/setup/reset', jsonBody: false },
  { operation: 'setupV2GetState', method: 'GET', path: '/v2/setup/state', jsonBody: false },
  { operation: 'setupV2SwitchSpace', method: 'POST', path: '/v2/setup/switch-space', jsonBody: true },
  { operation: 'websocketUpgrade', method: 'GET', path: '/ws', jsonBody: false },
] as const;
