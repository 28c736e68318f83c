/**
 * The file-sync number fields: what each shows, its error, and when a typed value is saved. A
 * valid value is saved at once; a threshold/maximum pair that only became valid together is
 * saved together, so fixing one never leaves the other's text unsaved.
 */
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from '@/components/ui/toast-store';
import type { FileSyncSettings } from '@/contexts/setting-types';
import { createLogger } from '@/lib/logger';
import { DEFAULT_SAVE_ERROR_KEY } from './useOptimisticSetting';

const log = createLogger('settings-sync');

const MB = 1024 * 1024;

export type FileSyncNumberField =
  'smallFileThreshold' | 'maxFileSize' | 'fileCacheQuotaPerDevice' | 'fileRetentionHours';

interface FieldLimits {
  keyName: string;
  unit: number;
  min: number;
  max: number;
  fallback: number;
}

export const FILE_SYNC_NUMBER_FIELDS: Readonly<Record<FileSyncNumberField, FieldLimits>> = {
  smallFileThreshold: { keyName: 'smallFileThreshold', unit: MB, min: 1, max: 1000, fallback: 10 },
  maxFileSize: { keyName: 'maxFileSize', unit: MB, min: 1, max: 10240, fallback: 5120 },
  fileCacheQuotaPerDevice: { keyName: 'cacheQuota', unit: MB, min: 50, max: 10240, fallback: 500 },
  fileRetentionHours: { keyName: 'retentionPeriod', unit: 1, min: 1, max: 720, fallback: 24 },
};

const FIELDS = Object.keys(FILE_SYNC_NUMBER_FIELDS) as FileSyncNumberField[];
const PAIR: Partial<Record<FileSyncNumberField, FileSyncNumberField>> = {
  smallFileThreshold: 'maxFileSize',
  maxFileSize: 'smallFileThreshold',
};

type Pending = Partial<Record<FileSyncNumberField, { text: string; revision: number }>>;
type Texts = Record<FileSyncNumberField, string>;

const ERRORS = 'settings.sections.sync.fileSync.';

function savedText(fileSync: FileSyncSettings | undefined, field: FileSyncNumberField): string {
  const limits = FILE_SYNC_NUMBER_FIELDS[field];
  const value = fileSync?.[field];
  return typeof value === 'number' ? String(Math.round(value / limits.unit)) : String(limits.fallback);
}

function leadingNumber(text: string): number {
  const match = /^\d+/.exec(text.trim());
  return match ? Number(match[0]) : 0;
}

/** The error key of one field's text, given every field's shown text; null when it is fine. */
export function fileSyncNumberError(field: FileSyncNumberField, texts: Texts): string | null {
  const limits = FILE_SYNC_NUMBER_FIELDS[field];
  const text = texts[field];
  if (text.trim().length === 0) return null;
  if (!/^[0-9]+$/.test(text)) return `${ERRORS}${limits.keyName}.errors.invalid`;
  const value = Number(text);
  if (value < limits.min || value > limits.max) return `${ERRORS}${limits.keyName}.errors.range`;
  if (PAIR[field] && leadingNumber(texts.smallFileThreshold) >= leadingNumber(texts.maxFileSize)) {
    return `${ERRORS}smallFileThreshold.errors.exceedsMax`;
  }
  return null;
}

export interface FileSyncNumberView {
  text: string;
  error: string | null;
}

export function useFileSyncNumbers(
  fileSync: FileSyncSettings | undefined,
  persist: (fields: FileSyncSettings) => Promise<unknown>,
): {
  fields: Record<FileSyncNumberField, FileSyncNumberView>;
  change: (field: FileSyncNumberField, text: string) => void;
} {
  const [pending, setPendingState] = useState<Pending>({});
  const pendingRef = useRef<Pending>({});
  const revision = useRef(0);
  const savedRef = useRef(fileSync);
  savedRef.current = fileSync;
  const persistRef = useRef(persist);
  persistRef.current = persist;
  const { t } = useTranslation();
  const tRef = useRef(t);
  tRef.current = t;

  const setPending = (next: Pending) => {
    pendingRef.current = next;
    setPendingState(next);
  };

  const textsOf = (source: Pending): Texts => {
    const texts = {} as Texts;
    for (const field of FIELDS) texts[field] = source[field]?.text ?? savedText(savedRef.current, field);
    return texts;
  };

  const change = useCallback((field: FileSyncNumberField, text: string) => {
    const before = pendingRef.current;
    const beforeTexts = textsOf(before);
    const next: Pending = { ...before, [field]: { text, revision: ++revision.current } };
    setPending(next);
    const texts = textsOf(next);
    if (text.trim().length === 0 || fileSyncNumberError(field, texts) !== null) return;

    const submitted: Partial<Record<FileSyncNumberField, number>> = { [field]: next[field]!.revision };
    const fields: FileSyncSettings = { [field]: Number(text) * FILE_SYNC_NUMBER_FIELDS[field].unit };
    const partner = PAIR[field];
    const partnerPending = partner ? next[partner] : undefined;
    if (
      partner &&
      partnerPending &&
      partnerPending.text.trim().length > 0 &&
      fileSyncNumberError(partner, beforeTexts) !== null &&
      fileSyncNumberError(partner, texts) === null
    ) {
      fields[partner] = Number(partnerPending.text) * FILE_SYNC_NUMBER_FIELDS[partner].unit;
      submitted[partner] = partnerPending.revision;
    }

    const settle = () => {
      const current = { ...pendingRef.current };
      let changed = false;
      for (const [name, rev] of Object.entries(submitted) as [FileSyncNumberField, number][]) {
        if (current[name]?.revision === rev) {
          delete current[name];
          changed = true;
        }
      }
      if (changed) setPending(current);
    };
    persistRef.current(fields).then(settle, (error: unknown) => {
      log.error(
        { error: error instanceof Error ? error.message : String(error) },
        'Failed to save file sync number',
      );
      // The field falls back to the saved value; say why, so the user knows to type it again.
      toast.error(tRef.current(DEFAULT_SAVE_ERROR_KEY));
      settle();
    });
  }, []);

  const texts = textsOf(pending);
  const fields = {} as Record<FileSyncNumberField, FileSyncNumberView>;
  for (const field of FIELDS) {
    fields[field] = { text: texts[field], error: pending[field] ? fileSyncNumberError(field, texts) : null };
  }
  return { fields, change };
}
