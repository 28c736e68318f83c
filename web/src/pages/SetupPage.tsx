import { useNavigate } from 'react-router';
import { useSetupFlow } from '@/hooks/useSetupFlow';
import {
  EntryScreen,
  ImportConfigScreen,
  InitializeSpaceScreen,
  JoinEndedScreen,
  JoinPendingScreen,
  PairingCompleteScreen,
  RedeemInvitationScreen,
  ShowInvitationScreen,
  SpaceReadyScreen,
} from './setup/screens';

/** The first-run wizard; a fresh screen whenever the screen kind changes. */
export function SetupPage({ onCompleteSetup }: { onCompleteSetup: () => void }) {
  const flow = useSetupFlow();
  const navigate = useNavigate();
  const { screen, loading } = flow;
  const done = () => {
    flow.finishPairing();
    onCompleteSetup();
    void navigate('/', { replace: true });
  };
  let content;
  switch (screen.kind) {
    case 'loading':
      return null;
    case 'entry':
      content = (
        <EntryScreen
          onCreate={flow.startCreateSpace}
          onJoin={flow.startJoinSpace}
          onImport={flow.startImportConfig}
          busy={loading}
        />
      );
      break;
    case 'initialize_space':
      content = (
        <InitializeSpaceScreen onSubmit={flow.initializeSpace} onBack={flow.goEntry} busy={loading} />
      );
      break;
    case 'space_ready':
      content = <SpaceReadyScreen onInvite={flow.issueInvitation} onDone={done} busy={loading} />;
      break;
    case 'show_invitation':
      content = (
        <ShowInvitationScreen
          code={screen.code}
          expiresAtMs={screen.expiresAtMs}
          onCancel={flow.cancelInvitation}
          busy={loading}
        />
      );
      break;
    case 'redeem_invitation':
      content = (
        <RedeemInvitationScreen onSubmit={flow.redeemInvitation} onBack={flow.goEntry} busy={loading} />
      );
      break;
    case 'join_pending':
      content = (
        <JoinPendingScreen
          status={screen.status}
          onCancel={() => void flow.cancelJoin(screen.joinId)}
          busy={loading}
        />
      );
      break;
    case 'join_ended':
      content = <JoinEndedScreen reason={screen.reason} onBack={flow.startJoinSpace} />;
      break;
    case 'pairing_complete':
      content = (
        <PairingCompleteScreen
          localDeviceName={screen.localDeviceName}
          peerDeviceId={screen.peerDeviceId}
          onDone={done}
        />
      );
      break;
    case 'import_config':
      content = <ImportConfigScreen onBack={flow.goEntry} />;
      break;
  }
  return (
    <div key={screen.kind} className="contents" data-setup-screen={screen.kind}>
      {content}
    </div>
  );
}
