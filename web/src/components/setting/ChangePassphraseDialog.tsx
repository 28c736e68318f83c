import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Dialog } from '@/components/ui/dialogs';
import { ChangePassphraseForm } from './ChangePassphraseForm';

export interface ChangePassphraseDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onChanged: () => void;
}

/** The passphrase reset around its form; a running reset can't be closed away. */
export function ChangePassphraseDialog({ open, onOpenChange, onChanged }: ChangePassphraseDialogProps) {
  const { t } = useTranslation();
  const [submitting, setSubmitting] = useState(false);
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!submitting) onOpenChange(next);
      }}
      title={t('passphraseChange.title')}
      description={t('passphraseChange.description')}
      showCloseButton={!submitting}
    >
      {/* A fresh form each time the dialog opens or closes, so its fields start empty. */}
      <ChangePassphraseForm
        key={open ? 'open' : 'closed'}
        submitting={submitting}
        onSubmittingChange={setSubmitting}
        onCancel={() => onOpenChange(false)}
        onChanged={onChanged}
      />
    </Dialog>
  );
}
