/**
 * A rejection as a log attribute. Command error records are objects, which `String()` would turn
 * into "[object Object]"; their code is what tells one failure from another.
 */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null) {
    const { code, message, kind } = error as { code?: unknown; message?: unknown; kind?: unknown };
    const said = typeof message === 'string' && message !== '' ? message : null;
    // Some records carry no code (or a null one), only the shell's message or their kind.
    if (code !== undefined && code !== null && code !== '')
      return said ? `${String(code)}: ${said}` : String(code);
    if (said) return typeof kind === 'string' && kind !== '' ? `${kind}: ${said}` : said;
    if (typeof kind === 'string' && kind !== '') return kind;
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
