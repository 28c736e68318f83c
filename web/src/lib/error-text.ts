/**
 * A rejection as a log attribute. Command error records are objects, which `String()` would turn
 * into "[object Object]"; their code is what tells one failure from another.
 */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && 'code' in error) {
    const { code, message } = error as { code: unknown; message?: unknown };
    return typeof message === 'string' && message !== '' ? `${String(code)}: ${message}` : String(code);
  }
  return String(error);
}

/** A failure's own message, for the places that show or store it: an Error's message, a text as it
 * is, a record's `message`, or the value written out. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  if (typeof error === 'object' && error !== null && 'message' in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}
