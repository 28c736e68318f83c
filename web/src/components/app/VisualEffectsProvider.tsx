import type { ReactNode } from 'react';
import { MotionConfig } from 'motion/react';
import { useReducedMotion } from '@/lib/visual-effects';

const INSTANT = { duration: 0, delay: 0 } as const;

/** The animation library's page-wide configuration, following the page's reduced-motion switch. */
export function VisualEffectsProvider({ children }: { children: ReactNode }) {
  const reduced = useReducedMotion();
  return reduced ? (
    <MotionConfig reducedMotion="always" skipAnimations transition={INSTANT}>
      {children}
    </MotionConfig>
  ) : (
    <MotionConfig reducedMotion="never">{children}</MotionConfig>
  );
}
