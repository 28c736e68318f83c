import * as sdk from './generated/sdk.gen';
import { daemonClient } from './daemon/client';

export type EntryReceiveProgress = Record<string, unknown> & { entryId: string };

export function listEntryReceives(): Promise<EntryReceiveProgress[]> {
  return daemonClient.callEnveloped(() => sdk.listEntryReceiveProgress({ throwOnError: true }));
}

export async function cancelEntryReceive(entryId: string, attemptId: string): Promise<string> {
  const reply = await daemonClient.callEnveloped<{ outcome: string }>(() =>
    sdk.cancelEntryReceive({ path: { id: entryId }, body: { attemptId }, throwOnError: true }),
  );
  return reply.outcome;
}

export async function cancelFileTransfer(transferId: string): Promise<void> {
  await daemonClient.callSdk(() =>
    sdk.cancelClipboardTransfer({
      path: { transfer_id: transferId },
      body: { reason: 'local_user' },
      throwOnError: true,
    }),
  );
}
