import { useEffect, useState } from 'react';
import { commands, type DeviceMeta } from '@/lib/commands';

export function DevProfileIndicator({ compact = false }: { compact?: boolean }) {
  const [meta, setMeta] = useState<DeviceMeta | null>(null);
  useEffect(() => {
    let alive = true;
    commands
      .getDeviceMeta()
      .then((value) => alive && setMeta(value))
      .catch(() => {});
    return () => {
      alive = false;
    };
  }, []);
  if (!meta?.developmentMode) return null;
  const label = `Development profile: ${meta.runtimeProfile ?? ''}`;
  return (
    <span title={label} aria-label={label} className="flex items-center gap-1 text-[10px] font-semibold">
      DEV
      {compact ? null : (
        <>
          <span>/</span>
          <span className="max-w-[10rem] truncate">{meta.runtimeProfile}</span>
        </>
      )}
    </span>
  );
}
