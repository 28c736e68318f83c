/** Very large texts: a virtual list by line, or a window of visible characters for long lines. */
import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Virtuoso } from 'react-virtuoso';
import { hasLongLine, visibleCharRange } from './preview-text';

const TEXT_CLASS = 'font-mono text-sm break-all whitespace-pre-wrap select-text';

/** Room below the last line, so it can scroll clear of the action bar floating over the pane. */
function EndSpace() {
  return <div aria-hidden className="h-16" data-testid="text-end-space" />;
}
const LIST_PARTS = { Footer: EndSpace };

function WindowedText({ text }: { text: string }) {
  const container = useRef<HTMLDivElement>(null);
  const probe = useRef<HTMLDivElement>(null);
  const [metrics, setMetrics] = useState<{ lineHeight: number; charsPerLine: number } | null>(null);
  const [view, setView] = useState({ scrollTop: 0, height: 0 });
  const frame = useRef<number | null>(null);

  useLayoutEffect(() => {
    const element = container.current;
    const measure = () => {
      const probeElement = probe.current;
      if (!element || !probeElement) return;
      probeElement.textContent = 'X';
      const lineHeight = probeElement.getBoundingClientRect().height;
      probeElement.textContent = 'X'.repeat(500);
      const lines = lineHeight > 0 ? Math.round(probeElement.getBoundingClientRect().height / lineHeight) : 0;
      probeElement.textContent = '';
      const charsPerLine = lines > 0 ? Math.floor(500 / lines) : 0;
      setMetrics(lineHeight > 0 && charsPerLine > 0 ? { lineHeight, charsPerLine } : null);
      setView({ scrollTop: element.scrollTop, height: element.clientHeight });
    };
    measure();
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const range = metrics
    ? visibleCharRange(text.length, view.scrollTop, view.height, metrics.lineHeight, metrics.charsPerLine)
    : null;
  return (
    <div
      ref={container}
      className="relative h-full overflow-y-auto px-4"
      data-testid="windowed-text"
      onScroll={(event) => {
        const target = event.currentTarget;
        if (frame.current !== null) return;
        frame.current = requestAnimationFrame(() => {
          frame.current = null;
          setView({ scrollTop: target.scrollTop, height: target.clientHeight });
        });
      }}
    >
      <div ref={probe} aria-hidden className={`${TEXT_CLASS} invisible absolute inset-x-4 top-0`} />
      {range && metrics && (
        <>
          <div style={{ height: range.firstLine * metrics.lineHeight }} />
          <div className={TEXT_CLASS}>{text.slice(range.start, range.end)}</div>
          <div style={{ height: Math.max(0, range.totalLines - range.lastLine) * metrics.lineHeight }} />
          <EndSpace />
        </>
      )}
    </div>
  );
}

export function VirtualizedText({ text }: { text: string }) {
  const lines = useMemo(() => text.split('\n'), [text]);
  if (hasLongLine(lines)) return <WindowedText text={text} />;
  return (
    <Virtuoso
      className="h-full"
      data={lines}
      components={LIST_PARTS}
      data-testid="virtualized-lines"
      itemContent={(_index, line) => (
        <div className={`${TEXT_CLASS} px-4`}>{line === '' ? '\u00a0' : line}</div>
      )}
    />
  );
}
