/**
 * Upper bounds on what one daemon reply may hand the page. A daemon that answers with gigabytes
 * (a bug, a damaged store, something else on its port) would otherwise be read into the page's
 * memory whole, and the web process would never run a script again after it. A reply is refused
 * by its declared length before any of it is read, and otherwise counted as it streams and cut
 * off, its connection released, the moment it passes the bound.
 */

/** JSON and text replies of the daemon's routes. */
export const MAX_JSON_REPLY_BYTES = 16 * 1024 * 1024;
/** Binary content (images, file blocks): the shell's own client holds them to the same bound. */
export const MAX_BLOB_REPLY_BYTES = 256 * 1024 * 1024;

export class ReplyTooLargeError extends Error {
  readonly limit: number;
  readonly path: string;

  constructor(limit: number, path: string) {
    super(`reply larger than ${limit} bytes on ${path}`);
    this.name = 'ReplyTooLargeError';
    this.limit = limit;
    this.path = path;
  }
}

function pathOf(response: Response, fallback: string): string {
  if (fallback) return fallback;
  try {
    return new URL(response.url).pathname;
  } catch {
    return response.url || 'daemon reply';
  }
}

async function readChunks(
  response: Response,
  limit: number,
  path: string,
): Promise<{ chunks: Uint8Array[]; total: number }> {
  const declared = response.headers.get('Content-Length')?.trim() ?? null;
  if (declared !== null && /^\d+$/.test(declared) && Number(declared) > limit) {
    await response.body?.cancel().catch(() => undefined);
    throw new ReplyTooLargeError(limit, pathOf(response, path));
  }
  const chunks: Uint8Array[] = [];
  let total = 0;
  const body = response.body;
  if (!body) return { chunks, total };
  const reader = body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    if (total > limit) {
      // Cancelling ends the transfer and frees its connection for the next request.
      await reader.cancel().catch(() => undefined);
      throw new ReplyTooLargeError(limit, pathOf(response, path));
    }
    chunks.push(value);
  }
  return { chunks, total };
}

/**
 * The reply's body as text, from at most `limit` bytes; a longer one throws `ReplyTooLargeError`
 * with its stream cancelled. `path` names the route in the error (the reply's own path when empty).
 */
export async function readBoundedText(response: Response, limit: number, path = ''): Promise<string> {
  const { chunks } = await readChunks(response, limit, path);
  const decoder = new TextDecoder();
  let text = '';
  for (const chunk of chunks) text += decoder.decode(chunk, { stream: true });
  return text + decoder.decode();
}

/**
 * As `readBoundedText`, for binary content. The bytes go through a counting stream into the
 * platform's own blob, so a large image is never held as a list of script-side chunks.
 */
export async function readBoundedBlob(response: Response, limit: number, path = ''): Promise<Blob> {
  const declared = response.headers.get('Content-Length')?.trim() ?? null;
  if (declared !== null && /^\d+$/.test(declared) && Number(declared) > limit) {
    await response.body?.cancel().catch(() => undefined);
    throw new ReplyTooLargeError(limit, pathOf(response, path));
  }
  if (!response.body) return response.blob();
  let total = 0;
  let exceeded = false;
  // An error raised here cancels the reply's own stream, which ends the transfer.
  const counted = response.body.pipeThrough(
    new TransformStream<Uint8Array, Uint8Array>({
      transform(chunk, controller) {
        total += chunk.byteLength;
        if (total > limit) {
          exceeded = true;
          controller.error(new ReplyTooLargeError(limit, pathOf(response, path)));
          return;
        }
        controller.enqueue(chunk);
      },
    }),
  );
  try {
    return await new Response(counted, {
      headers: { 'Content-Type': response.headers.get('Content-Type') ?? '' },
    }).blob();
  } catch (error) {
    if (exceeded) throw new ReplyTooLargeError(limit, pathOf(response, path));
    throw error;
  }
}
