export const DELETE_CONFIRMATION_KEY = 'morvessa.confirmBeforeDeletingHistoryItem';

/** Only the exact text "false" turns confirmation off; anything else, or no storage, keeps it. */
export function readDeleteConfirmationEnabled(): boolean {
  try {
    return window.localStorage.getItem(DELETE_CONFIRMATION_KEY) !== 'false';
  } catch {
    return true;
  }
}

export function setDeleteConfirmationEnabled(enabled: boolean): void {
  try {
    window.localStorage.setItem(DELETE_CONFIRMATION_KEY, enabled ? 'true' : 'false');
  } catch {
    // A preference that cannot be stored only costs a question later.
  }
}
