import { Info } from 'lucide-react';
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/primitives';

const BASE = 'settings.sections.network.';

function Disclosure({
  ariaLabel,
  root,
  items,
}: {
  ariaLabel: string;
  root: string;
  items: readonly string[];
}) {
  const { t } = useTranslation();
  const titleId = useId();
  // Opens on click only, so the text can be read and copied without chasing the pointer.
  return (
    <Popover>
      <PopoverTrigger
        aria-label={ariaLabel}
        className="text-muted-foreground hover:text-foreground inline-flex size-5 items-center justify-center rounded-full"
      >
        <Info className="size-4" aria-hidden />
      </PopoverTrigger>
      <PopoverContent className="w-[26rem] max-w-[90vw] select-text" aria-labelledby={titleId}>
        <h3 id={titleId} className="text-ui-body mb-1 font-semibold">
          {t(`${root}.title`)}
        </h3>
        <p className="text-ui-caption text-muted-foreground mb-2">{t(`${root}.intro`)}</p>
        <ul className="flex flex-col gap-2">
          {items.map((item) => (
            <li key={item}>
              <p className="text-ui-caption font-medium">{t(`${root}.${item}.title`)}</p>
              <p className="text-ui-caption text-muted-foreground">{t(`${root}.${item}.description`)}</p>
            </li>
          ))}
        </ul>
      </PopoverContent>
    </Popover>
  );
}

export function LanOnlyDisclosure() {
  const { t } = useTranslation();
  return (
    <Disclosure
      ariaLabel={t(`${BASE}lanOnly.infoIconAriaLabel`)}
      root={`${BASE}lanOnly.disclosure`}
      items={['rendezvous', 'telemetry', 'pkarr', 'autoUpdate']}
    />
  );
}

export function AllowOverlayAddrsDisclosure() {
  const { t } = useTranslation();
  return (
    <Disclosure
      ariaLabel={t(`${BASE}allowOverlayAddrs.infoIconAriaLabel`)}
      root={`${BASE}allowOverlayAddrs.disclosure`}
      items={['covered', 'whyOff', 'whenOn', 'tradeoff']}
    />
  );
}
