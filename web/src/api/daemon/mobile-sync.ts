import * as sdk from '../generated/sdk.gen';
import { daemonClient } from './client';

export const registerMobileDevice = (body: Record<string, unknown>) =>
  daemonClient.callEnveloped(() => sdk.registerMobileDevice({ body, throwOnError: true }));

export const listMobileDevices = () =>
  daemonClient.callEnveloped(() => sdk.listMobileDevices({ throwOnError: true }));

export const revokeMobileDevice = async (deviceId: string): Promise<void> => {
  await daemonClient.callSdk(() =>
    sdk.revokeMobileDevice({ path: { device_id: deviceId }, throwOnError: true }),
  );
};

export const updateMobileDevice = (deviceId: string, body: Record<string, unknown>) =>
  daemonClient.callEnveloped(() =>
    sdk.updateMobileDevice({ path: { device_id: deviceId }, body, throwOnError: true }),
  );

export const getMobileSyncSettings = () =>
  daemonClient.callEnveloped(() => sdk.getMobileSyncSettings({ throwOnError: true }));

export const updateMobileSyncSettings = (body: Record<string, unknown>) =>
  daemonClient.callEnveloped(() => sdk.updateMobileSyncSettings({ body, throwOnError: true }));

export const listMobileLanInterfaces = () =>
  daemonClient.callEnveloped(() => sdk.listMobileLanInterfaces({ throwOnError: true }));
