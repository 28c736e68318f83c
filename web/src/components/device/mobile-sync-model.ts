/** Addresses, ports and dates of the mobile-sync views, as plain functions. */
import {
  DEFAULT_MOBILE_LAN_BIND_IP,
  DEFAULT_MOBILE_LAN_PORT,
  type LanInterfaceView,
  type MobileSyncSettingsView,
} from '@/api/mobile-sync';
import { URI_MAX_CANDIDATES } from '@/lib/mobileSyncConnectUri';

export interface CandidateHost {
  address: string;
  /** The interface name; absent for an advertised address no interface has. */
  name?: string;
}

export function portText(settings: Pick<MobileSyncSettingsView, 'lanPort'> | null | undefined): string {
  return String(settings?.lanPort || DEFAULT_MOBILE_LAN_PORT);
}

/** The interfaces' addresses in the daemon's order, each once, then an advertised address of its own. */
export function candidateHosts(
  interfaces: readonly LanInterfaceView[],
  advertiseIp: string | null | undefined,
): CandidateHost[] {
  const seen = new Set<string>();
  const hosts: CandidateHost[] = [];
  for (const item of interfaces) {
    if (!item.ipv4 || seen.has(item.ipv4)) continue;
    seen.add(item.ipv4);
    hosts.push({ address: item.ipv4, name: item.name });
  }
  if (advertiseIp && !seen.has(advertiseIp)) hosts.push({ address: advertiseIp });
  return hosts;
}

export function hostInUse(
  picked: string | null,
  hosts: readonly CandidateHost[],
  advertiseIp: string | null | undefined,
): string {
  if (picked) return picked;
  if (advertiseIp && hosts.some((host) => host.address === advertiseIp)) return advertiseIp;
  return hosts[0]?.address ?? DEFAULT_MOBILE_LAN_BIND_IP;
}

export const baseUrlOf = (host: string, port: string) => `http://${host}:${port}`;

/**
 * The link's candidate list: the URL in use first, then the advertised one, then every host, each
 * once. A machine with many (bridge) interfaces keeps only the first ones the link format allows.
 */
export function connectCandidates(
  baseUrl: string,
  advertiseBaseUrl: string | null | undefined,
  hosts: readonly CandidateHost[],
  port: string,
): string[] {
  const all = [
    baseUrl,
    ...(advertiseBaseUrl ? [advertiseBaseUrl] : []),
    ...hosts.map((h) => baseUrlOf(h.address, port)),
  ];
  return [...new Set(all)].slice(0, URI_MAX_CANDIDATES);
}

export type PortInput = { kind: 'clear' } | { kind: 'invalid' } | { kind: 'port'; port: number };

/** The port field's text: empty clears, a whole number from 1 to 65535 is a port, anything else is refused. */
export function parsePortInput(text: string): PortInput {
  const trimmed = text.trim();
  if (trimmed === '') return { kind: 'clear' };
  if (!/^\d+$/.test(trimmed)) return { kind: 'invalid' };
  const port = Number(trimmed);
  return port >= 1 && port <= 65535 ? { kind: 'port', port } : { kind: 'invalid' };
}

/** What leaving the port field sends: nothing, or the patch of `lanPort`. */
export function portPatch(
  text: string,
  saved: number | null | undefined,
): { lanPort: number | null } | null | 'invalid' {
  const input = parsePortInput(text);
  if (input.kind === 'invalid') return 'invalid';
  if (input.kind === 'clear') return saved !== null && saved !== undefined ? { lanPort: null } : null;
  return input.port !== saved ? { lanPort: input.port } : null;
}

/** Local time as "YYYY-MM-DD HH:MM". */
export function formatLocalDateTime(ms: number): string {
  const date = new Date(ms);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${String(date.getFullYear()).padStart(4, '0')}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(
    date.getHours(),
  )}:${pad(date.getMinutes())}`;
}

export const credentialBackup = (baseUrl: string, username: string, password: string) =>
  `Server: ${baseUrl}\nUsername: ${username}\nPassword: ${password}`;
