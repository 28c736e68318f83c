/** The sponsors of the product, from its web site's feed; hidden when the feed has nobody to show. */
import { useEffect, useState, type MouseEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Heart } from 'lucide-react';
import { fetchSponsors, sponsorInitials, type Sponsor } from '@/api/sponsors';
import { Badge, Skeleton } from '@/components/ui/primitives';
import { openUrl } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { PRODUCT_LINKS } from '@/lib/product-links';
import { cn } from '@/lib/cn';

const log = createLogger('sponsors');

const K = 'settings.sections.about.sponsors.';

/** Opens an outside page in the system browser instead of navigating the window. */
export function openExternal(event: MouseEvent, url: string): void {
  event.preventDefault();
  openUrl(url).catch((error: unknown) => log.error({ err: error, url }, 'Failed to open link'));
}

function SponsorCard({ sponsor }: { sponsor: Sponsor }) {
  const { t } = useTranslation();
  const gold = sponsor.tier === 'gold';
  const content: ReactNode = (
    <>
      {sponsor.avatar ? (
        <img
          src={sponsor.avatar}
          alt=""
          className="size-9 shrink-0 rounded-full object-cover"
          referrerPolicy="no-referrer"
          draggable={false}
        />
      ) : (
        <span
          className="bg-foreground/8 text-ui-caption flex size-9 shrink-0 items-center justify-center rounded-full font-semibold"
          aria-hidden
        >
          {sponsorInitials(sponsor.name)}
        </span>
      )}
      <span className="flex min-w-0 flex-col">
        <span className="text-ui-body truncate font-medium">{sponsor.name}</span>
        {gold ? (
          <Badge variant="outline" className="mt-0.5 self-start border-amber-500/60 text-amber-600">
            {t(`${K}goldBadge`)}
          </Badge>
        ) : sponsor.note ? (
          <span className="text-ui-caption text-muted-foreground truncate">{sponsor.note}</span>
        ) : null}
      </span>
    </>
  );
  const className = cn(
    'flex items-center gap-3 rounded-xl border p-3 transition-colors',
    gold ? 'border-amber-500/40 bg-amber-500/8' : 'bg-card',
    sponsor.url && 'hover:bg-foreground/4',
  );
  return sponsor.url ? (
    <a
      href={sponsor.url}
      onClick={(event) => openExternal(event, sponsor.url!)}
      className={className}
      data-testid="sponsor-card"
    >
      {content}
    </a>
  ) : (
    <div className={className} data-testid="sponsor-card">
      {content}
    </div>
  );
}

export function SponsorsGroup() {
  const { t } = useTranslation();
  const [sponsors, setSponsors] = useState<Sponsor[] | null>(null);
  const [hidden, setHidden] = useState(false);

  useEffect(() => {
    const controller = new AbortController();
    fetchSponsors(controller.signal)
      .then((items) => {
        if (controller.signal.aborted) return;
        if (items.length === 0) setHidden(true);
        else setSponsors(items);
      })
      .catch((error: unknown) => {
        if (controller.signal.aborted) return;
        log.error({ err: error }, 'failed to load sponsors');
        setHidden(true);
      });
    return () => controller.abort();
  }, []);

  if (hidden) return null;
  return (
    <section className="flex flex-col gap-3" aria-label={t(`${K}title`)} data-testid="sponsors">
      <h2 className="text-ui-section text-muted-foreground font-semibold">{t(`${K}title`)}</h2>
      <p className="text-ui-body text-muted-foreground flex items-center gap-2">
        <Heart className="size-4 shrink-0 text-rose-500" aria-hidden />
        {t(`${K}thanks`)}
      </p>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-3">
        {sponsors
          ? sponsors.map((sponsor) => <SponsorCard key={sponsor.id} sponsor={sponsor} />)
          : [0, 1, 2].map((index) => <Skeleton key={index} className="h-[3.75rem] rounded-xl" />)}
      </div>
      <div className="text-ui-body flex flex-wrap gap-4">
        <a
          href={PRODUCT_LINKS.sponsorship}
          onClick={(event) => openExternal(event, PRODUCT_LINKS.sponsorship)}
          className="text-primary hover:underline"
        >
          {t(`${K}becomeSponsor`)}
        </a>
        <a
          href={PRODUCT_LINKS.repository}
          onClick={(event) => openExternal(event, PRODUCT_LINKS.repository)}
          className="text-primary hover:underline"
        >
          {t(`${K}githubStar`)}
        </a>
      </div>
    </section>
  );
}
