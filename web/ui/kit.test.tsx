import { useState } from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Navigate, Route, Routes, useLocation } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setTestLocale } from './kitTestLocale.ts';
import {
  BackButton,
  Chip,
  ConsentLine,
  FailureText,
  IconButton,
  IdentityAvatar,
  IdentityChips,
  MemberText,
  OPButton,
  OPField,
  OPText,
  Palette,
  Colors,
  ScreenHeader,
  SwitchRow,
  useGoBack,
} from './index.ts';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';

vi.mock('../i18n/index.ts', async () => (await import('./kitTestLocale.ts')).i18nStandIn);

const openSpy = vi.fn();
beforeEach(() => {
  setTestLocale('en');
  openSpy.mockReset();
  vi.stubGlobal('open', openSpy);
});

const rgb = (hex: string) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
};

// The engine turns Enter (on key down) and Space (on key up) on a focused button into a click.
function pressEnter(button: HTMLElement) {
  fireEvent.keyDown(button, { key: 'Enter' });
  fireEvent.click(button);
  fireEvent.keyUp(button, { key: 'Enter' });
}

describe('OPField', () => {
  it.each([
    [0, 'secondary', Colors.textSecondary],
    [449, 'secondary', Colors.textSecondary],
    [450, 'accent', Colors.accent],
    [489, 'accent', Colors.accent],
    [490, 'berry', Palette.berry],
    [500, 'berry', Palette.berry],
  ])('with %i of 500 characters the counter is %s', (length, tone, colour) => {
    render(<OPField label="Bio" value={'x'.repeat(length)} maxLength={500} showCount onChange={() => {}} />);
    const counter = screen.getByText(`${length}/500`);
    expect(counter.dataset.tone).toBe(tone);
    expect(counter.style.color).toBe(rgb(colour));
  });

  it('shows no counter without a maximum', () => {
    render(<OPField value="abc" showCount onChange={() => {}} />);
    expect(screen.queryByText(/\/\d+$/)).toBeNull();
  });

  it('starts a secret hidden and toggles it with the eye, whose labels stay English', () => {
    setTestLocale('de');
    render(<OPField label="Password" value="hunter2" secureTextEntry onChange={() => {}} />);
    const input = screen.getByLabelText('Password') as HTMLInputElement;
    expect(input.type).toBe('password');
    fireEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(input.type).toBe('text');
    fireEvent.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(input.type).toBe('password');
  });
});

describe('SwitchRow', () => {
  it('asks for the other state and shows only what it is told; an inactive switch asks nothing', () => {
    const onChange = vi.fn();
    const { rerender } = render(<SwitchRow label="Newsletter" hint="Now and then" on={false} onChange={onChange} />);
    const toggle = screen.getByRole('switch', { name: 'Newsletter' });
    fireEvent.click(toggle);
    expect(onChange).toHaveBeenLastCalledWith(true);
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    rerender(<SwitchRow label="Newsletter" hint="Now and then" on onChange={onChange} disabled />);
    fireEvent.click(toggle);
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('Now and then')).toBeTruthy();
  });
});

describe('FailureText', () => {
  it('shows nothing without a failure', () => {
    const { container } = render(<FailureText text={null} code="ignored" />);
    expect(container.textContent).toBe('');
  });

  it('announces the text with its code beneath as one failure', () => {
    render(<FailureText text="Could not verify that code." code="invalid_code" />);
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toBe('Could not verify that code.invalid_code');
    expect(screen.getByText('invalid_code').className).toContain('secondary');
  });

  it.each([
    ['accent', 'accent'],
    ['hero', 'hero'],
  ] as const)('writes a failure in the %s tone', (tone, className) => {
    render(<FailureText text="Failed" tone={tone} />);
    expect(screen.getByRole('alert').className).toContain(className);
  });

  it('writes a danger failure in the danger colour', () => {
    render(<FailureText text="Failed" tone="danger" />);
    expect(screen.getByRole('alert').style.color).toBe(rgb(Colors.danger));
  });

  it('offers a retry outside what is announced', () => {
    const onPress = vi.fn();
    render(<FailureText text="Not loaded" retry={{ label: 'Try again', onPress }} />);
    expect(screen.getByRole('alert').textContent).toBe('Not loaded');
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(onPress).toHaveBeenCalledTimes(1);
  });
});

describe('text direction', () => {
  it.each([
    ['ar', 'right', '0px'],
    ['ur', 'right', '0px'],
    ['en', 'left', ''],
    ['ja', 'left', ''],
  ])('in %s text aligns %s with letter spacing %j', (locale, align, spacing) => {
    setTestLocale(locale);
    render(
      <>
        <OPText variant="eyebrow">eyebrow</OPText>
        <OPText center>centred</OPText>
        <OPField label="Name" value="x" onChange={() => {}} />
      </>,
    );
    const eyebrow = screen.getByText('eyebrow');
    expect(eyebrow.style.textAlign).toBe(align);
    expect(eyebrow.style.letterSpacing).toBe(spacing);
    expect(screen.getByText('centred').style.textAlign).toBe('center');
    expect((screen.getByLabelText('Name') as HTMLInputElement).style.textAlign).toBe(align);
  });

  it('the platform font replaces Poppins only in the listed scripts', () => {
    setTestLocale('ar');
    const { unmount } = render(<OPText>نص</OPText>);
    expect(screen.getByText('نص').style.fontFamily).not.toBe('');
    unmount();
    setTestLocale('hi');
    render(<OPText>text</OPText>);
    expect(screen.getByText('text').style.fontFamily).toBe('');
  });
});

describe('OPButton', () => {
  it('while loading shows only the spinner and ignores presses', () => {
    const onPress = vi.fn();
    render(<OPButton label="Continue" loading onPress={onPress} />);
    const button = screen.getByRole('button', { name: 'Continue' });
    expect(screen.getByRole('progressbar')).toBeTruthy();
    expect(screen.queryByText('Continue')).toBeNull();
    fireEvent.click(button);
    expect(onPress).not.toHaveBeenCalled();
    expect(button.getAttribute('aria-busy')).toBe('true');
  });

  it('keeps the focus through its busy time and refuses key activation and presses meanwhile', () => {
    const started: Array<() => void> = [];
    function Saving() {
      const [busy, setBusy] = useState(false);
      return <OPButton label="Save" loading={busy} onPress={() => { setBusy(true); started.push(() => setBusy(false)); }} />;
    }
    render(<Saving />);
    const button = screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
    button.focus();
    const enter = () => pressEnter(button);
    const space = () => {
      fireEvent.keyDown(button, { key: ' ' });
      fireEvent.keyUp(button, { key: ' ' });
      fireEvent.click(button);
    };
    act(enter);
    expect(started).toHaveLength(1);
    expect(document.activeElement).toBe(button);
    expect(button.disabled).toBe(false);
    expect(button.getAttribute('aria-disabled')).toBe('true');
    expect(button.getAttribute('aria-busy')).toBe('true');
    expect(button.className).toMatch(/inactive/);
    act(enter);
    act(space);
    act(() => fireEvent.click(button));
    expect(started).toHaveLength(1);

    act(() => started[0]!());
    expect(document.activeElement).toBe(button);
    expect(button.getAttribute('aria-disabled')).toBe('false');
    act(space);
    expect(started).toHaveLength(2);
  });

  it.each([
    ['OPButton', (disabled: boolean, onPress: () => void) => <OPButton label="Go" disabled={disabled} onPress={onPress} />],
    ['IconButton', (disabled: boolean, onPress: () => void) => <IconButton icon={null} label="Go" disabled={disabled} onPress={onPress} />],
    ['Chip', (disabled: boolean, onPress: () => void) => <Chip label="Go" disabled={disabled} onPress={onPress} />],
  ])('%s: disabled before the focus reaches it is left out of the tab order; disabled under the focus keeps it', (_name, make) => {
    const onPress = vi.fn();
    const { rerender } = render(make(true, onPress));
    const button = screen.getByRole('button', { name: 'Go' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    rerender(make(false, onPress));
    button.focus();
    rerender(make(true, onPress));
    expect(document.activeElement).toBe(button);
    expect(button.disabled).toBe(false);
    expect(button.getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(button);
    expect(onPress).not.toHaveBeenCalled();
    act(() => button.blur());
    expect(button.disabled).toBe(true);
  });
});

describe('Chip', () => {
  it.each([
    ['toggle', 'button', { 'aria-pressed': 'true', 'aria-checked': null }],
    ['radio', 'radio', { 'aria-pressed': null, 'aria-checked': 'true' }],
    ['action', 'button', { 'aria-pressed': null, 'aria-checked': null }],
  ] as const)('of the kind %s is a %s that says whether it is chosen the way that kind does', (kind, role, state) => {
    render(<Chip kind={kind} label="Ada" selected />);
    const chip = screen.getByRole(role, { name: 'Ada' });
    expect({ 'aria-pressed': chip.getAttribute('aria-pressed'), 'aria-checked': chip.getAttribute('aria-checked') }).toEqual(state);
  });

  it('names a chip that shows only its picture by the label, as a member text', () => {
    render(<Chip label={`Ann\u202Egnp.exe\u202C${'y'.repeat(500)}`} memberLabel pictureOnly picture={<IdentityAvatar name="Ann" size={24} />} />);
    const chip = screen.getByRole('button');
    expect(chip.getAttribute('aria-label')).toMatch(/^Anngnp\.exey+\u2026$/);
    expect(chip.getAttribute('aria-label')!.length).toBeLessThanOrEqual(120);
  });

  it.each([
    ['en', 'ArrowRight', 'one', 'two'],
    ['en', 'ArrowDown', 'two', 'four'],
    ['en', 'ArrowLeft', 'one', 'four'],
    ['en', 'ArrowUp', 'four', 'two'],
    ['ar', 'ArrowLeft', 'one', 'two'],
    ['ar', 'ArrowRight', 'one', 'four'],
  ])('in a radio group in %s, %s goes from %s to %s, past a disabled choice and round the ends, and chooses it', (locale, key, from, to) => {
    setTestLocale(locale);
    function Group() {
      const [picked, setPicked] = useState(from);
      return (
        <div role="radiogroup" aria-label="Count">
          {['one', 'two', 'three', 'four'].map((name) => (
            <Chip key={name} kind="radio" label={name} selected={picked === name} disabled={name === 'three'} onPress={() => setPicked(name)} />
          ))}
        </div>
      );
    }
    render(<Group />);
    screen.getByRole('radio', { name: from }).focus();
    fireEvent.keyDown(document.activeElement!, { key });
    const target = screen.getByRole('radio', { name: to });
    expect(document.activeElement).toBe(target);
    expect(screen.getAllByRole('radio').filter((radio) => radio.getAttribute('aria-checked') === 'true')).toEqual([target]);
  });

  it('dims and refuses presses and key activation alike while busy or disabled, and keeps the focus while busy', () => {
    const started: Array<() => void> = [];
    function Running() {
      const [busy, setBusy] = useState(false);
      return <Chip label="Run" busy={busy} onPress={() => { setBusy(true); started.push(() => setBusy(false)); }} />;
    }
    render(
      <>
        <Running />
        <Chip label="Off" disabled onPress={() => started.push(() => undefined)} />
      </>,
    );
    const chip = screen.getByRole('button', { name: 'Run' }) as HTMLButtonElement;
    const disabled = screen.getByRole('button', { name: 'Off' }) as HTMLButtonElement;
    chip.focus();
    const enter = () => pressEnter(chip);
    act(enter);
    expect(started).toHaveLength(1);
    expect(document.activeElement).toBe(chip);
    expect({ disabled: chip.disabled, inactive: chip.getAttribute('aria-disabled'), busy: chip.getAttribute('aria-busy') }).toEqual({ disabled: false, inactive: 'true', busy: 'true' });
    expect(chip.className).toBe(disabled.className);
    act(enter);
    act(() => fireEvent.click(chip));
    act(() => fireEvent.click(disabled));
    expect(started).toHaveLength(1);

    act(() => started[0]!());
    expect(document.activeElement).toBe(chip);
    expect(chip.getAttribute('aria-disabled')).toBe('false');
    expect(chip.className).not.toBe(disabled.className);
    act(enter);
    expect(started).toHaveLength(2);
  });
});

describe('ConsentLine', () => {
  it('links each word to its own page when a locale puts privacy first', () => {
    setTestLocale('xx', {
      'consent.line': '{{privacy}} and {{terms}} apply.',
      'consent.terms': 'T-word',
      'consent.privacy': 'P-word',
    });
    const { container } = render(<ConsentLine />);
    expect(container.textContent).toBe('P-word and T-word apply.');
    fireEvent.click(screen.getByText('P-word'));
    fireEvent.click(screen.getByText('T-word'));
    expect(openSpy.mock.calls).toEqual([
      [expect.stringMatching(/\/Home\/Privacy$/), '_blank', 'noopener'],
      [expect.stringMatching(/\/Home\/Terms$/), '_blank', 'noopener'],
    ]);
  });
});

describe('IdentityAvatar', () => {
  it('colours the disc from the seed, the same seed always alike, the name when there is none', () => {
    const { rerender } = render(<IdentityAvatar name="ada lovelace" seed="id-1" />);
    const first = screen.getByRole('img', { name: 'ada lovelace' }).style.backgroundColor;
    expect(screen.getByText('AL')).toBeTruthy();
    rerender(<IdentityAvatar name="someone else" seed="id-1" />);
    expect(screen.getByRole('img', { name: 'someone else' }).style.backgroundColor).toBe(first);
    // "a" hashes to 97, entry 1 of the four; "b" to 98, entry 2.
    rerender(<IdentityAvatar name="a" />);
    expect(screen.getByRole('img', { name: 'a' }).style.backgroundColor).toBe(rgb(Palette.forest));
    rerender(<IdentityAvatar name="b" />);
    expect(screen.getByRole('img', { name: 'b' }).style.backgroundColor).toBe(rgb(Palette.pine));
  });

  it('remembers a failed picture for its URL and tries a new URL again', () => {
    const { unmount } = render(<IdentityAvatar name="Kim" imageUrl="https://pics.test/a.png" />);
    fireEvent.error(screen.getByRole('img', { name: 'Kim' }));
    expect(screen.getByText('K')).toBeTruthy();
    unmount();
    // Another avatar with the same failed URL does not ask for it again.
    render(<IdentityAvatar name="Kim" imageUrl="https://pics.test/a.png" />);
    expect(document.querySelector('img')).toBeNull();
    render(<IdentityAvatar name="Kim" imageUrl="https://pics.test/b.png" />);
    expect(document.querySelector('img')?.getAttribute('src')).toBe('https://pics.test/b.png');
  });
});

describe('member texts', () => {
  // "Ann", then an override that shows "gnp.exe" reversed: the name would read "Annexe.png".
  const SPOOF = 'Ann\u202Egnp.exe\u202C';
  const shownText = (el: Element | null | undefined) => el?.textContent ?? '';

  it.each([
    ['a member text in a line', () => <OPText>Invited by <MemberText text={SPOOF} /></OPText>],
    ['a screen title', () => <ScreenHeader title={SPOOF} />],
    ['a chip named by a member', () => <Chip label={SPOOF} memberLabel />],
    ['an identity chip', () => <IdentityChips identities={[{ id: 'id-1', name: SPOOF, imageUrl: null } as never]} selectedId={null} onSelect={() => {}} isPlaceholder={() => false} />],
  ])('isolates %s and drops its direction controls', (_case, view) => {
    render(<MemoryRouter>{view()}</MemoryRouter>);
    const isolated = Array.from(document.querySelectorAll('bdi')).find((el) => shownText(el).startsWith('Ann'));
    expect(shownText(isolated)).toBe('Anngnp.exe');
  });

  it('drops overrides from any text, keeping the isolates of a sentence in pairs', () => {
    render(<OPText>{`Hi \u2068${SPOOF}\u2069 \u2069and \u2067more`}</OPText>);
    expect(shownText(document.querySelector('span'))).toBe('Hi \u2068Anngnp.exe\u2069 and \u2067more\u2069');
  });

  it.each([
    ['name', 120],
    ['title', 300],
    ['body', 4000],
  ] as const)('clamps a %s to %i characters', (kind, max) => {
    render(<MemberText text={'y'.repeat(1_000_000)} kind={kind} />);
    expect(shownText(document.querySelector('bdi'))).toBe(`${'y'.repeat(max - 1)}\u2026`);
  });

  it('clamps any text far out, and an avatar label to a name', () => {
    render(
      <>
        <OPText data-testid="long">{'z'.repeat(1_000_000)}</OPText>
        <IdentityAvatar name={`\u202E${'w'.repeat(1_000_000)}`} />
      </>,
    );
    expect(shownText(screen.getByTestId('long')).length).toBe(10_000);
    const avatar = screen.getByTestId('avatar-initials');
    expect(avatar.getAttribute('aria-label')).toMatch(/^w{118}\u2026$/);
    expect(shownText(avatar)).toBe('W');
  });
});

function Where() {
  return <span data-testid="where">{useLocation().pathname}</span>;
}

describe('BackButton', () => {
  it.each([
    [undefined, '/'],
    ['/onboarding/welcome', '/onboarding/welcome'],
  ])('opened directly by URL, with fallback %s, replaces the route with %s', (fallbackHref, expected) => {
    render(
      <MemoryRouter initialEntries={['/deep/page']}>
        <Routes>
          <Route path="*" element={<><BackButton fallbackHref={fallbackHref} /><Where /></>} />
        </Routes>
      </MemoryRouter>,
    );
    act(() => fireEvent.click(screen.getByRole('button', { name: 'app.connections.back' })));
    expect(screen.getByTestId('where').textContent).toBe(expected);
  });

  it('goes back in the history when there is history', () => {
    render(
      <MemoryRouter initialEntries={['/first', '/second']} initialIndex={1}>
        <Routes>
          <Route path="*" element={<><BackButton fallbackHref="/elsewhere" /><Where /></>} />
        </Routes>
      </MemoryRouter>,
    );
    act(() => fireEvent.click(screen.getByRole('button', { name: 'app.connections.back' })));
    expect(screen.getByTestId('where').textContent).toBe('/first');
  });

  it('knows the page history of a browser router, where a redirect replaces the first entry', async () => {
    // Opened straight at the password step without a draft, which redirects to the e-mail step.
    window.history.replaceState(null, '', '/onboarding/log-in-password');
    const withBack = <><BackButton fallbackHref="/onboarding/welcome" /><Where /></>;
    const router = createTestRouter(
      [
        { path: '/onboarding/log-in-password', element: <Navigate to="/onboarding/log-in" replace /> },
        { path: '/onboarding/log-in', element: withBack },
        { path: '/onboarding/welcome', element: <Where /> },
      ],
      { browser: true },
    );
    try {
      render(<TestRouterProvider router={router} />);
      await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/onboarding/log-in'));
      const back = () => act(() => fireEvent.click(screen.getByRole('button', { name: 'app.connections.back' })));
      // Nothing of the app's own behind it: the fallback, never a step out of the app.
      back();
      await waitFor(() => expect(window.location.pathname).toBe('/onboarding/welcome'));
      expect(screen.getByTestId('where').textContent).toBe('/onboarding/welcome');

      // Pushed from there, it goes back the ordinary way.
      await act(() => router.navigate('/onboarding/log-in'));
      back();
      await waitFor(() => expect(window.location.pathname).toBe('/onboarding/welcome'));
      expect(window.history.state?.idx).toBe(0);
    } finally {
      router.dispose();
      window.history.replaceState(null, '', '/');
    }
  });
});

describe('useGoBack', () => {
  function Close() {
    const goBack = useGoBack('/account');
    return <OPButton label="Close" onPress={goBack} />;
  }

  it('leads a screen redirected to at the first entry to its fallback, and steps back only once for a double press', async () => {
    // Opened at an address that redirects: the screen is the first entry, under a new key.
    window.history.replaceState(null, '', '/old-address');
    const router = createTestRouter(
      [
        { path: '/old-address', element: <Navigate to="/account/password" replace /> },
        { path: '/account/password', element: <><Close /><Where /></> },
        { path: '/account', element: <Where /> },
        { path: '/identity', element: <Where /> },
      ],
      { browser: true },
    );
    try {
      render(<TestRouterProvider router={router} />);
      await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/account/password'));
      act(() => fireEvent.click(screen.getByRole('button', { name: 'Close' })));
      await waitFor(() => expect(window.location.pathname).toBe('/account'));

      await act(() => router.navigate('/identity'));
      await act(() => router.navigate('/account/password'));
      act(() => {
        const close = screen.getByRole('button', { name: 'Close' });
        fireEvent.click(close);
        fireEvent.click(close);
      });
      await waitFor(() => expect(window.location.pathname).toBe('/identity'));
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(window.location.pathname).toBe('/identity');
    } finally {
      router.dispose();
      window.history.replaceState(null, '', '/');
    }
  });
});
