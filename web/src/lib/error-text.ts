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
