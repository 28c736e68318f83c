/** What a section shows instead of its controls while the settings provider reports an error. */
export function SettingsLoadError({ label, error }: { label: string; error: string }) {
  return (
    <p className="text-ui-body text-destructive-text" role="alert" data-testid="settings-load-error">
      {label} {error}
    </p>
  );
}
