/**
 * Copies a value for anything that leaves the page, hiding secrets by key name. Paths count as
 * secrets: they carry the user's home folder and name.
 */
const SENSITIVE_KEY =
  /password|passphrase|pass[12]|secret|token|auth|api_?key|file_?paths?|source_?paths?|^paths?$/;
export const REDACTED = '[REDACTED]';

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null) return false;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

export function redactSensitiveArgs<T>(value: T): T {
  const seen = new Map<object, unknown>();
  const walk = (input: unknown): unknown => {
    if (Array.isArray(input)) {
      const existing = seen.get(input);
      if (existing !== undefined) return existing;
      const out: unknown[] = [];
      seen.set(input, out);
      for (const item of input) out.push(walk(item));
      return out;
    }
    if (isPlainObject(input)) {
      const existing = seen.get(input);
      if (existing !== undefined) return existing;
      const out: Record<string, unknown> = Object.getPrototypeOf(input) === null ? Object.create(null) : {};
      seen.set(input, out);
      for (const [key, item] of Object.entries(input)) {
        out[key] = SENSITIVE_KEY.test(key.toLowerCase()) ? REDACTED : walk(item);
      }
      return out;
    }
    return input;
  };
  return walk(value) as T;
}

// Session tokens travel as the `auth` query parameter; anything that logs a URL must not keep it.
const AUTH_QUERY = /([?&]auth=)[^&#\s"']*/gi;

export function scrubAuthFromText(text: string): string {
  return text.replace(AUTH_QUERY, `$1${REDACTED}`);
}

/** Deep-scrubs `auth=` query values from every text inside a value (used on outgoing events). */
export function scrubAuthDeep<T>(value: T): T {
  const seen = new WeakSet<object>();
  const walk = (input: unknown): unknown => {
    if (typeof input === 'string') return scrubAuthFromText(input);
    if (typeof input !== 'object' || input === null) return input;
    if (seen.has(input)) return input;
    seen.add(input);
    if (Array.isArray(input)) {
      for (let i = 0; i < input.length; i++) input[i] = walk(input[i]);
      return input;
    }
    if (isPlainObject(input)) {
      for (const key of Object.keys(input)) input[key] = walk(input[key]);
    }
    return input;
  };
  return walk(value) as T;
}
