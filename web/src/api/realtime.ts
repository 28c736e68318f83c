import { daemonWs, type DaemonWsEvent } from '@/lib/daemon-ws';

export interface DaemonRealtimeEnvelope {
  topic: string;
  type: string;
  ts: number;
  sessionId: string | null;
  payload: unknown;
}
export type FrontendRealtimeEvent = DaemonRealtimeEnvelope;

const ADAPTER_TOPICS = ['clipboard', 'peers', 'pairing', 'setup', 'paired-devices'];

export function toEnvelope(event: DaemonWsEvent): DaemonRealtimeEnvelope {
  return {
    topic: event.topic,
    type: event.eventType,
    ts: event.ts,
    sessionId: event.sessionId,
    payload: event.payload,
  };
}

/** One handler on the topics most page modules follow; callers filter by topic and type. */
export async function onDaemonRealtimeEvent(
  callback: (event: DaemonRealtimeEnvelope) => void,
): Promise<() => void> {
  return daemonWs.subscribe(ADAPTER_TOPICS, (event) => callback(toEnvelope(event)));
}
