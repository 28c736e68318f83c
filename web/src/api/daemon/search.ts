import * as sdk from '../generated/sdk.gen';
import type { QueryValue } from '../generated/client';
import { daemonClient } from './client';

export interface Envelope<T> {
  data: T;
  ts: number;
}

export type TimePreset =
  'all_time' | 'today' | 'yesterday' | 'last_7d' | 'last_30d' | 'this_week' | 'this_month';

export interface SearchParams {
  query: string;
  contentTypes?: string[];
  tags?: string[];
  extensions?: string[];
  sourceDevices?: string[];
  timePreset?: TimePreset | '';
  limit?: number;
  offset?: number;
}

export interface SearchItem {
  entryId: string;
  contentType: 'text' | 'html' | 'file' | 'image' | 'other';
  activeTimeMs: number;
  tags: string[];
  textPreview: string | null;
  charCount: number | null;
  mimeType: string | null;
  fileExtensions: string[];
  fileNames: string[];
  filePaths: string[];
  linkUrls: string[];
  sourceDevice: string | null;
  payloadState: string;
}

export interface SearchResult {
  items: SearchItem[];
  total: number;
  hasMore: boolean;
  state: 'ready' | 'degraded';
}

export function buildSearchQuery(params: SearchParams): Record<string, QueryValue> {
  const query: Record<string, QueryValue> = { query: params.query };
  const lists = ['contentTypes', 'tags', 'extensions', 'sourceDevices'] as const;
  for (const key of lists) {
    const value = params[key];
    if (value && value.length > 0) query[key] = value;
  }
  if (params.timePreset) query.timePreset = params.timePreset;
  if (params.limit !== undefined) query.limit = params.limit;
  if (params.offset !== undefined) query.offset = params.offset;
  return query;
}

export function querySearch(params: SearchParams, signal?: AbortSignal): Promise<Envelope<SearchResult>> {
  return daemonClient.callSdk(() =>
    sdk.searchQuery({ query: buildSearchQuery(params), signal, throwOnError: true }),
  );
}

export function getSearchStatus(): Promise<Envelope<Record<string, unknown>>> {
  return daemonClient.callSdk(() => sdk.getSearchStatus({ throwOnError: true }));
}

export function getSearchTags(): Promise<Envelope<{ tagId: string; count: number; isBuiltin: boolean }[]>> {
  return daemonClient.callSdk(() => sdk.getSearchTags({ throwOnError: true }));
}

export async function triggerSearchRebuild(): Promise<void> {
  await daemonClient.callSdk(() => sdk.rebuildSearchIndex({ throwOnError: true }));
}
