import { useEffect, useState } from 'react';

export const MOBILE_BREAKPOINT_PX = 768;

export function useIsMobile(): boolean {
  const [mobile, setMobile] = useState(() => window.innerWidth < MOBILE_BREAKPOINT_PX);
  useEffect(() => {
    const onChange = () => setMobile(window.innerWidth < MOBILE_BREAKPOINT_PX);
    onChange();
    if (typeof window.matchMedia !== 'function') {
      window.addEventListener('resize', onChange);
      return () => window.removeEventListener('resize', onChange);
    }
    const query = window.matchMedia(`(max-width: ${MOBILE_BREAKPOINT_PX - 1}px)`);
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return mobile;
}
