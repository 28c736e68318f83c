/** Automation events; the release build records nothing and installs no globals. */
export interface AutomationEvent {
  at: number;
  name: string;
  detail?: unknown;
}

export function recordAutomationEvent(name: string, detail?: unknown): void {
  if (!__ZQ_AUTOMATION_BUILD__) return;
  const host = window as unknown as { __ZQ_AUTOMATION_EVENTS__?: AutomationEvent[] };
  (host.__ZQ_AUTOMATION_EVENTS__ ??= []).push({ at: Date.now(), name, detail });
}

const LOCAL_TEST_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** Only loopback endpoints may be cut by the automation driver. */
export function assertLocalTestEndpoint(endpoint: string): URL {
  const url = new URL(endpoint);
  if (!LOCAL_TEST_HOSTS.has(url.hostname)) throw new Error('Only local test endpoints may be disconnected');
  return url;
}
