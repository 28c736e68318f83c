import { ReplyTooLargeError } from '../reply-limit';

export const DaemonErrorCode = {
  UNAUTHORIZED: 'UNAUTHORIZED',
  FORBIDDEN: 'FORBIDDEN',
  NOT_FOUND: 'NOT_FOUND',
  PAYLOAD_UNAVAILABLE: 'PAYLOAD_UNAVAILABLE',
  ENCRYPTION_NOT_READY: 'ENCRYPTION_NOT_READY',
  RATE_LIMITED: 'RATE_LIMITED',
  SERVICE_UNAVAILABLE: 'SERVICE_UNAVAILABLE',
  INTERNAL_ERROR: 'INTERNAL_ERROR',
} as const;
export type DaemonErrorCode = (typeof DaemonErrorCode)[keyof typeof DaemonErrorCode];

export function mapStatusToErrorCode(status: number): DaemonErrorCode {
  switch (status) {
    case 401:
      return DaemonErrorCode.UNAUTHORIZED;
    case 403:
      return DaemonErrorCode.FORBIDDEN;
    case 404:
      return DaemonErrorCode.NOT_FOUND;
    case 410:
      return DaemonErrorCode.PAYLOAD_UNAVAILABLE;
    case 423:
      return DaemonErrorCode.ENCRYPTION_NOT_READY;
    case 429:
      return DaemonErrorCode.RATE_LIMITED;
    case 503:
      return DaemonErrorCode.SERVICE_UNAVAILABLE;
    default:
      return DaemonErrorCode.INTERNAL_ERROR;
  }
}

/** The daemon's error body. */
export interface ErrorBody {
  code?: string;
  message?: string;
  details?: unknown;
}

export class DaemonApiError extends Error {
  readonly code: DaemonErrorCode;
  readonly details?: unknown;

  constructor(code: DaemonErrorCode, message: string, details?: unknown) {
    super(message);
    this.name = 'DaemonApiError';
    this.code = code;
    this.details = details;
  }
}

export function isDaemonApiError(value: unknown): value is DaemonApiError {
  return value instanceof DaemonApiError;
}

/** The error body a daemon error carries, when it carries one. */
export function errorBodyOf(error: unknown): ErrorBody | undefined {
  if (!isDaemonApiError(error)) return undefined;
  const details = error.details;
  return typeof details === 'object' && details !== null ? (details as ErrorBody) : undefined;
}

export class SdkRequestError extends Error {
  readonly response?: Response;
  override readonly cause: unknown;

  constructor(response: Response | undefined, cause: unknown) {
    super(
      response ? `SDK request failed with status ${response.status}` : 'SDK request failed (no response)',
    );
    this.name = 'SdkRequestError';
    this.response = response;
    this.cause = cause;
  }
}

function replyTooLarge(error: ReplyTooLargeError): DaemonApiError {
  return new DaemonApiError(DaemonErrorCode.INTERNAL_ERROR, error.message, error);
}

function endpointOf(response: Response | undefined): string {
  const url = response?.url;
  if (!url) return 'sdk request';
  try {
    return new URL(url).pathname;
  } catch {
    return url;
  }
}

export function normalizeError(error: unknown): unknown {
  if (error instanceof ReplyTooLargeError) return replyTooLarge(error);
  if (!(error instanceof SdkRequestError)) return error;
  // A cut-off reply is told by its size, whatever its status said.
  if (error.cause instanceof ReplyTooLargeError) return replyTooLarge(error.cause);
  const response = error.response;
  if (!response) {
    return new DaemonApiError(DaemonErrorCode.INTERNAL_ERROR, 'SDK request failed', error.cause);
  }
  return new DaemonApiError(
    mapStatusToErrorCode(response.status),
    `${response.status} on ${endpointOf(response)}`,
    error.cause,
  );
}
