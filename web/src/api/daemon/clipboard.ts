import * as sdk from '../generated/sdk.gen';
import { daemonClient } from './client';
import { DaemonErrorCode, isDaemonApiError } from './errors';

export interface ClipboardEntry {
  id: string;
  preview: string;
  hasDetail: boolean;
  sizeBytes: number;
  capturedAt: number;
  contentType: string;
  thumbnailUrl: string | null;
  isEncrypted: boolean;
  isFavorited: boolean;
  updatedAt: number;
  activeTime: number;
  fileTransferStatus: string | null;
  fileTransferReason: string | null;
  contentTags: string[];
  linkUrls: string[];
  linkDomains: string[];
  fileSizes: number[];
  isDirectory: boolean;
  imageWidth: number | null;
  imageHeight: number | null;
  payloadState: string;
}

export interface ClipboardResource {
  blobId: string | null;
  mimeType: string;
  sizeBytes: number;
  url: string | null;
  inlineData: string | null;
}

function nullWhenNotFound(error: unknown): null {
  if (isDaemonApiError(error) && error.code === DaemonErrorCode.NOT_FOUND) return null;
  throw error;
}

export async function getClipboardEntries(
  limit = 50,
  offset = 0,
): Promise<{ status: 'ready'; entries: ClipboardEntry[] }> {
  const entries = await daemonClient.callEnveloped<ClipboardEntry[]>(() =>
    sdk.listClipboardEntries({ query: { limit, offset }, throwOnError: true }),
  );
  return { status: 'ready', entries };
}

export async function deleteClipboardEntry(id: string): Promise<void> {
  await daemonClient.callSdk(() => sdk.deleteClipboardEntry({ path: { id }, throwOnError: true }));
}

export async function restoreClipboardEntry(
  id: string,
  options: { filePathsOnly?: boolean; plainOnly?: boolean } = {},
): Promise<{ success: true }> {
  const query = options.filePathsOnly
    ? { file_paths: true }
    : options.plainOnly
      ? { plain: true }
      : undefined;
  await daemonClient.callSdk(() =>
    sdk.restoreClipboardEntry({ path: { entry_id: id }, query, throwOnError: true }),
  );
  return { success: true };
}

export async function toggleFavorite(id: string, favorited: boolean): Promise<void> {
  await daemonClient.callSdk(() =>
    sdk.toggleClipboardEntryFavorite({ path: { id }, body: { isFavorited: favorited }, throwOnError: true }),
  );
}

export function clearClipboardHistory(): Promise<{
  deletedCount: number;
  failedEntries: [string, string][];
}> {
  return daemonClient.callEnveloped(() => sdk.clearClipboardHistory({ throwOnError: true }));
}

export interface EntryDetail {
  id: string;
  content: string;
  sizeBytes: number;
  createdAtMs: number;
  activeTimeMs: number;
  mimeType: string;
}

export function getEntryDetail(id: string): Promise<EntryDetail | null> {
  return daemonClient
    .callEnveloped<EntryDetail>(() => sdk.getClipboardEntry({ path: { id }, throwOnError: true }))
    .catch(nullWhenNotFound);
}

export function getClipboardStats(): Promise<{ totalItems: number; totalSize: number }> {
  return daemonClient.callEnveloped(() => sdk.getClipboardStats({ throwOnError: true }));
}

export function getClipboardEntryResource(id: string): Promise<ClipboardResource | null> {
  return daemonClient
    .callEnveloped<ClipboardResource>(() =>
      sdk.getClipboardEntryResource({ path: { id }, throwOnError: true }),
    )
    .catch(nullWhenNotFound);
}
