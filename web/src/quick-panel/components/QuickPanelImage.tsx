/** A cropped entry image filling its box; a placeholder until it loads and after a load error. */
import { useState } from 'react';
import { Image as ImageIcon } from 'lucide-react';
import { invalidateResourceImageDescriptor } from '@/components/clipboard/preview/image-hooks';
import { cn } from '@/lib/cn';
import { useImageAspectRatioCache } from '../image-aspect-cache';
import { useQuickPanelImage } from '../useQuickPanelImage';

export function QuickPanelImage({
  entryId,
  enabled,
  imageUrl,
  className,
}: {
  entryId: string;
  enabled: boolean;
  /** Given by a tile that resolved the address itself; this component then skips its own. */
  imageUrl?: string | null;
  className?: string;
}) {
  const cache = useImageAspectRatioCache();
  const own = useQuickPanelImage(entryId, enabled && imageUrl === undefined);
  const url = imageUrl === undefined ? own.imageUrl : imageUrl;
  const [failed, setFailed] = useState<string | null>(null);
  if (!url || failed === url)
    return (
      <span
        className={cn('text-muted-foreground flex items-center justify-center', className)}
        data-testid="quick-panel-image-placeholder"
      >
        <ImageIcon className="size-4" />
      </span>
    );
  return (
    <img
      src={url}
      alt=""
      draggable={false}
      className={cn('object-cover', className)}
      onLoad={(event) => {
        const { naturalWidth, naturalHeight } = event.currentTarget;
        if (naturalWidth > 0 && naturalHeight > 0) cache.report(entryId, naturalWidth / naturalHeight);
      }}
      onError={() => {
        // A later mount asks again; this one does not retry by itself.
        invalidateResourceImageDescriptor(entryId);
        setFailed(url);
      }}
    />
  );
}
