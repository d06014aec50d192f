# Stop at 9, single player: stop close to 9 seconds and see the win.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
click PlayButton
expect-text CountDownText ^3$
expect-hidden CountDownTimerObject 5
expect-text StopAt9TimerText ^0
wait 5
expect-text StopAt9TimerText ^--:-----$
wait 3.9
click StopButton
expect-text StopAt9TimerText ^(8\.9|9\.0|9\.1)
expect-active ResultsPanel 3
expect-active YouWinPanel
expect-text ResultsText "Your Time Is"
screenshot stop_at_9_single_result.png
click ReplayButton
expect-hidden ResultsPanel
expect-text CountDownText ^3$
quit
