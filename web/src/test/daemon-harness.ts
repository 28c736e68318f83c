/** A daemon behind a stubbed fetch, with the shell's session command answered natively. */
import { vi } from 'vitest';
import { daemonClient } from '@/api/daemon/client';
import { freshPageServices } from '@/test/services';

export interface SentRequest {
  method: string;
  url: URL;
  body: unknown;
}

export type Answer = (request: SentRequest) => Response | Promise<Response>;

export function startDaemonHarness(initial: Answer = () => Response.json({ data: {}, ts: 1 })) {
  const sent: SentRequest[] = [];
  let answer = initial;
  window.__ZQ_IPC__ = {
    postMessage: async () =>
      JSON.stringify({ ok: true, payload: { sessionToken: 'tok', expiresInSecs: 300, refreshAtSecs: 240 } }),
  };
  vi.stubGlobal('fetch', async (input: Request | string, init?: RequestInit) => {
    const request = typeof input === 'string' ? new Request(input, init) : input;
    const text = request.method === 'GET' || request.method === 'HEAD' ? '' : await request.text();
    const record = {
      method: request.method,
      url: new URL(request.url),
      body: text ? JSON.parse(text) : undefined,
    };
    sent.push(record);
    const response = await answer(record);
    Object.defineProperty(response, 'url', { value: request.url });
    return response;
  });
  daemonClient.initialize({ baseUrl: 'http://127.0.0.1:7700', wsUrl: '' });
  return {
    sent,
    answerWith(next: Answer) {
      answer = next;
    },
    stop() {
      freshPageServices();
      delete window.__ZQ_IPC__;
      vi.unstubAllGlobals();
    },
  };
}

export const envelope = (data: unknown) => Response.json({ data, ts: 1 });
export const failure = (status: number, body: Record<string, unknown>) => Response.json(body, { status });
