import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Switch } from '@/components/ui/Switch';
import {
  playUiSound,
  readStoredUiSoundEnabled,
  setUiSoundEnabled,
  subscribeUiSoundChanges,
} from '@/lib/ui-sound';

export function SoundSettings() {
  const { t } = useTranslation();
  const [enabled, setEnabled] = useState(readStoredUiSoundEnabled);
  useEffect(() => subscribeUiSoundChanges(() => setEnabled(readStoredUiSoundEnabled())), []);
  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-ui-section font-semibold">{t('settings.sections.general.sound.title')}</h3>
      <p className="text-ui-caption text-muted-foreground">
        {t('settings.sections.general.sound.description')}
      </p>
      <label className="flex items-center justify-between gap-4">
        <span className="text-ui-body">{t('settings.sections.general.sound.label')}</span>
        <Switch
          checked={enabled}
          aria-label={t('settings.sections.general.sound.label')}
          onCheckedChange={(next) => {
            setUiSoundEnabled(next);
            setEnabled(next);
            // The switch's own cue fired while sound was still off; play it again as a sample.
            if (next) playUiSound('toggle');
          }}
        />
      </label>
    </section>
  );
}
