# Tower online, the friend: join with the code from the file, climb one step and drop it again
# (W is right on the bottom step, O wrong on the next), lose with the creator's result, ask for a
# replay, see the new match begin, and win when the creator leaves it.
expect-active NicknamePanel
type NickNameText Bob
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click JoinPartyButton
type-file JoiPartcCodeField party_code.txt 60
click JoinButton
expect-active GenerateCodePanel 15
expect-active OptionsButtonsPanel 60
expect-text Player_1_NameText ^Ann$
expect-hidden CountDownTimerObject 10
click AnswerWButton
expect-text Player_2_TimeText ^1$ 2
click AnswerOButton
expect-text Player_2_TimeText ^0$ 2
expect-active ResultsPanel 30
expect-active YoulosePanel
expect-text ResultsText "^Ann wins!\nAnn  12\nBob  0$" 5
screenshot tower_online_friend_result.png
expect-file-text ResultsText master_results.txt 30
click ReplayButton
expect-active WaotingForReplayResponse 5
expect-active CountDownTimerObject 20
expect-text Player_2_TimeText ^0$
expect-active YouWinPanel 60
screenshot tower_online_friend_stays.png
quit
